// SPDX-License-Identifier: MIT
// An in-process HTTP(S) server for tests, on 127.0.0.1 and a free port, with
// fault injection. It is written on plain sockets (and OpenSSL for TLS) rather
// than on a server library because the faults need control over every byte
// and over the connection: a stalled answer must notice that the client gave
// up, a held request must wait without a time limit, a drip must go out one
// piece at a time when the test says so.
//
//   HttpTestServer server;                     // plain HTTP
//   server.SetFile("/QDX/TW/list.txt", "a|MD5|3\n");
//   server.ServeFolder(tree.path(), "/QDX/");  // files of a folder below a URL prefix
//   HttpTestServer::Fault f; f.stallAfter = 10;
//   server.SetFault("/QDX/TW/a", f);
//   ... server.RequestCount("/QDX/TW/a") ...
//
// Every answer closes its connection ("Connection: close"). Paths are
// matched without their query and after percent-decoding, as a file server
// matches them ("/a%20b" is the file "/a b"). Thread-safe: the server answers on threads of
// its own (one per connection); every method may be called from the test.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orv::test {

// A CA and a server certificate signed by it, made with the openssl tool
// (ORV_OPENSSL_EXE) in `dir`. The server certificate names `subjectAltName`
// (127.0.0.1 and localhost by default).
struct TestCertificates {
  std::filesystem::path caCert;
  std::filesystem::path serverCert;
  std::filesystem::path serverKey;
  // Throws std::runtime_error when the tool fails.
  static TestCertificates Make(const std::filesystem::path& dir,
                               const std::string& subjectAltName = "IP:127.0.0.1,DNS:localhost");
};

class HttpTestServer {
 public:
  struct Fault {
    int status = 0;                   // != 0: answer with this status code
    std::optional<std::string> body;  // served instead of the real content (a wrong body)
    int64_t stallAfter = -1;          // >= 0: send this many body bytes, then nothing (the
                                      // connection stays open until the client leaves)
    int64_t truncateAfter = -1;       // >= 0: announce the full length, send this many bytes, close
    size_t dripBytes = 0;             // > 0: send the body this many bytes at a time ...
    bool dripGated = false;           // ... each piece waiting for a Drip() call, or
    int dripIntervalMs = 0;           // ... this many milliseconds apart
    bool hold = false;                // wait for Release(path) before answering
    int times = -1;                   // the fault applies to the first `times` requests of
                                      // the path (counted from SetFault); -1: to all
  };
  struct Request {
    std::string method;
    std::string path;    // without the query, percent-decoded as a file server does
    std::string rawPath; // the same as sent on the wire
    std::string query;   // after "?", empty when none
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string Header(const std::string& name) const;  // case-insensitive; empty when absent
  };

  // tls: serve HTTPS with these certificates (nullptr: plain HTTP).
  explicit HttpTestServer(const TestCertificates* tls = nullptr);
  // An HTTPS server with test certificates made into [in] certDir (kept in
  // [out] certs, which must outlive the server), its CA trusted by the
  // engine's web requests.
  static std::unique_ptr<HttpTestServer> StartTrusted(const std::filesystem::path& certDir, TestCertificates& certs);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT"
  std::string origin() const;
  // "127.0.0.1:PORT"
  std::string hostPort() const;

  // Files below `dir` are served at urlPrefix + their relative path ("/" by default).
  void ServeFolder(const std::filesystem::path& dir, const std::string& urlPrefix = "/");
  // An in-memory file (wins over folders).
  void SetFile(const std::string& path, std::string bytes);
  void RemoveFile(const std::string& path);

  // Every answer waits this long after its request was read (a network's
  // round trip, for benchmarks); 0 (the default) for none.
  void SetAnswerDelay(int milliseconds) { answerDelayMs_ = milliseconds; }

  void SetFault(const std::string& path, const Fault& fault);
  void ClearFault(const std::string& path);

  // Requests for `path` wait before they are answered until Release.
  void Hold(const std::string& path);
  // Answers the waiting requests of `path` and stops holding it.
  void Release(const std::string& path);
  // Requests of `path` waiting now (held or in a gated drip).
  int WaitingCount(const std::string& path) const;
  // Lets `pieces` more pieces of a gated drip of `path` go out.
  void Drip(const std::string& path, int pieces = 1);

  // Requests received for `path` so far (counted when the request has been read).
  int RequestCount(const std::string& path) const;
  int TotalRequests() const;
  std::vector<Request> Requests() const;

  // Waits in real time until pred() holds, at most timeoutSeconds. For the
  // test to meet the server's threads; never a timing assertion.
  static bool WaitFor(const std::function<bool()>& pred, double timeoutSeconds = 10.0);

  void Stop();

 private:
  struct Connection;
  void AcceptLoop();
  void Serve(std::shared_ptr<Connection> c);
  bool Lookup(const std::string& path, std::string& bytes);
  // Waits until ready() or the peer went away or the server stops; false when it should give up.
  bool WaitUntil(Connection& c, const std::function<bool()>& ready, int sliceMs = 20);

  int listenFd_ = -1;
  uint16_t port_ = 0;
  void* sslCtx_ = nullptr;  // SSL_CTX*
  std::atomic<bool> stopping_{false};
  std::atomic<int> answerDelayMs_{0};
  std::thread acceptThread_;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::map<std::string, std::string> files_;
  std::vector<std::pair<std::string, std::filesystem::path>> folders_;
  std::map<std::string, std::pair<Fault, int>> faults_;  // fault, requests seen since SetFault
  std::map<std::string, bool> held_;
  std::map<std::string, int> waiting_;
  std::map<std::string, int> dripTokens_;
  std::map<std::string, int> counts_;
  std::vector<Request> requests_;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;
  std::vector<std::weak_ptr<Connection>> live_;
};

}  // namespace orv::test
