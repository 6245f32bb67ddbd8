// SPDX-License-Identifier: MIT
// Web requests on libcurl's multi interface.
//
// A request is built (Get, GetTexture, GetFile, Post), started with Send(),
// and then moves on by itself: a worker thread moves its bytes as they come,
// between frames too, and the engine's pump, once per frame on the main
// thread (a frame hook, right after the clock), reports what finished and
// the bytes received so far, so everything a caller reads changes only at
// that pump, and completions come in the order the transfers ended. A
// request is an AsyncOperation, so a routine can wait for it:
//
//   auto req = WebRequest::Get(url);
//   co_yield req->Send();                 // resumes in the frame it is done
//   if (req->isNetworkError() || req->isHttpError()) Log::Error(url + " : " + req->error());
//
// SendBlocking() runs one transfer to its end on the calling thread instead
// (the few helpers that must hold the main thread).
//
// Addresses may be http://, https:// and file://; redirects are followed
// (at most 32) to http and https only. Certificate and host-name checks are
// always on; SetExtraCaFile names one more PEM file of trusted CAs next to
// the system's.
//
// Main thread only (SendBlocking may run on any thread for its own request).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"

namespace orv::engine {

// Fields of a multipart/form-data POST, sent in the order they were added.
class MultipartForm {
 public:
  struct Field {
    std::string name;
    std::string value;        // text, or the file's bytes
    std::string fileName;     // file fields only
    std::string contentType;  // file fields only; empty: application/octet-stream
    bool isFile = false;
  };
  void AddField(std::string name, std::string value);
  void AddBinaryData(std::string name, std::vector<uint8_t> data, std::string fileName,
                     std::string contentType = "application/octet-stream");
  const std::vector<Field>& fields() const { return fields_; }

 private:
  std::vector<Field> fields_;
};

// A decoded image: width × height pixels of 4 bytes (R, G, B, A), rows top to bottom.
struct ImageRGBA {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
 public:
  enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError, Aborted };
  enum class Handler { Buffer, Texture, File };

  // GET into a memory buffer.
  static std::shared_ptr<WebRequest> Get(std::string url);
  // GET, then decode the body (PNG, JPEG, ...) with SDL2_image into texture().
  static std::shared_ptr<WebRequest> GetTexture(std::string url);
  // GET into the file savePath: the body goes to savePath + ".part" and
  // replaces savePath only when the request succeeded.
  static std::shared_ptr<WebRequest> GetFile(std::string url, std::string savePath);
  // multipart/form-data POST; the answer goes into a memory buffer.
  static std::shared_ptr<WebRequest> Post(std::string url, MultipartForm form);
  // application/x-www-form-urlencoded POST of `body` (already encoded, see
  // UrlEncode); the answer goes into a memory buffer.
  static std::shared_ptr<WebRequest> PostUrlEncoded(std::string url, std::string body);
  // Percent-encodes every byte other than A-Z a-z 0-9 - . _ ~ (for query
  // strings and url-encoded forms).
  static std::string UrlEncode(const std::string& text);

  ~WebRequest() override;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Before Send only.
  void SetRequestHeader(std::string name, std::string value);
  // [Unit: seconds] Whole-transfer limit; 0 (the default) means none.
  void setTimeout(int seconds) { timeoutSeconds_ = seconds; }

  // Starts the transfer (once; later calls do nothing). Returns this request
  // so that `co_yield WebRequest::Get(u)->Send();` reads naturally.
  std::shared_ptr<WebRequest> Send();
  // Runs the transfer to its end on the calling thread. True on success.
  bool SendBlocking();
  // Drops a running transfer: it is done with Result::Aborted and error "Request aborted".
  void Abort();

  bool isDone() const override { return result_ != Result::InProgress; }
  // Download progress 0..1 (0 while the length is unknown, 1 when done).
  float progress() const override;

  const std::string& url() const { return url_; }
  Handler handler() const { return handler_; }
  bool started() const { return started_; }
  Result result() const { return result_; }
  bool isNetworkError() const { return result_ == Result::ConnectionError || result_ == Result::Aborted; }
  bool isHttpError() const { return result_ == Result::ProtocolError; }
  // Empty on success; else curl's message, the status line ("HTTP/1.1 404
  // Not Found") for an HTTP error, or the decoder's message for a bad image.
  const std::string& error() const { return error_; }
  // HTTP status code (0 for file:// and before the headers arrived).
  long responseCode() const { return responseCode_; }
  // [Unit: bytes] Body bytes received so far; grows while the request runs.
  int64_t downloadedBytes() const { return downloaded_; }
  // [Unit: bytes] Announced body length, -1 while unknown.
  int64_t expectedBytes() const { return expected_; }

  // The body (Buffer and Texture handlers; also the error page of an HTTP error).
  const std::vector<uint8_t>& data() const { return body_; }
  std::string text() const { return std::string(body_.begin(), body_.end()); }
  // Moves the body out (the request keeps an empty buffer).
  std::vector<uint8_t> TakeData() { return std::exchange(body_, {}); }
  // The decoded image of a Texture request; nullptr when none.
  const ImageRGBA* texture() const { return texture_ ? texture_.get() : nullptr; }
  // A response header by case-insensitive name (the last one wins); empty when absent.
  std::string GetResponseHeader(const std::string& name) const;

  // One PEM file of CAs trusted in addition to the system's ("" for none).
  static void SetExtraCaFile(std::string path);
  static const std::string& extraCaFile();
  // Reports the transfers that ended since the last call (in the order they
  // ended) and publishes the progress of the others. The engine's frame hook
  // calls this; tests without an engine may call it.
  static void Pump();
  // Number of transfers started and not yet done.
  static int runningCount();

  // Internal (curl callbacks).
  struct Impl;

 private:
  WebRequest(std::string url, Handler handler);
  void Prepare();
  void Finish(int curlCode);
  friend struct Impl;

  std::string url_;
  Handler handler_;
  std::string savePath_;
  bool isPost_ = false;
  MultipartForm form_;
  bool isUrlEncoded_ = false;
  std::string encodedBody_;
  std::vector<std::pair<std::string, std::string>> requestHeaders_;
  int timeoutSeconds_ = 0;

  bool started_ = false;
  Result result_ = Result::InProgress;
  std::string error_;
  long responseCode_ = 0;
  std::string statusLine_;
  std::vector<std::pair<std::string, std::string>> responseHeaders_;
  int64_t downloaded_ = 0;
  int64_t expected_ = -1;
  std::vector<uint8_t> body_;
  std::unique_ptr<ImageRGBA> texture_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orv::engine
