// SPDX-License-Identifier: MIT
// libcurl behind WebRequest. One multi handle for the process keeps the
// running transfers (and a connection cache, so a long list of small files
// reuses its connections). A worker thread owns it and moves the bytes as
// they come, between frames too; Pump(), on the main thread once per frame,
// takes over what the worker finished and publishes the progress counters,
// so callers still see every change at a frame boundary and in the order
// curl reported the completions.
//
// Hand-over: the main thread queues easy handles to add or remove and wakes
// the worker (curl_multi_wakeup, the one call that may come from another
// thread); the worker queues (handle, result) pairs as transfers end and
// takes them out of the multi itself. While a transfer runs, its callbacks
// (on the worker) write only the request's Impl; the request's own fields
// are written on the main thread, at Pump and Finish. Each request owns its
// easy handle from Send until it is done.
#include "engine/web/WebRequest.h"

#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace orv::engine {

namespace fs = std::filesystem;

struct WebRequest::Impl {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_mime* mime = nullptr;
  FILE* out = nullptr;
  std::string partPath;
  std::string caFile;  // the extra CA file when sent (the worker's TLS set-up reads it)
  char errbuf[CURL_ERROR_SIZE] = {};
  bool inMulti = false;  // main thread: handed to the worker and not yet taken back
  // Written by curl's callbacks while the transfer runs; the request takes
  // them over at Pump (the counters) and Finish (the rest).
  std::vector<uint8_t> body;
  std::atomic<int64_t> downloaded{0};
  std::atomic<int64_t> expected{-1};
  std::string statusLine;
  std::vector<std::pair<std::string, std::string>> responseHeaders;

  ~Impl() {
    if (out) std::fclose(out);
    if (mime) curl_mime_free(mime);
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }

  static size_t OnWrite(char* ptr, size_t size, size_t nmemb, void* user);
  static size_t OnHeader(char* ptr, size_t size, size_t nmemb, void* user);
  static CURLcode OnSslContext(CURL* curl, void* sslctx, void* user);
};

namespace {

struct Multi {
  CURLM* handle = nullptr;
  // Main thread only.
  std::vector<std::shared_ptr<WebRequest>> running;
  int hookId = 0;
  std::string extraCaFile;
  bool workerStarted = false;
  std::thread worker;
  std::atomic<bool> stopping{false};
  // Shared with the worker, under `lock`.
  std::mutex lock;
  std::condition_variable removed;  // the worker took the handles of toRemove out
  std::vector<CURL*> toAdd;
  std::vector<CURL*> toRemove;
  std::vector<std::pair<CURL*, CURLcode>> done;  // in the order curl reported them
};

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Never destroyed: requests may outlive every other static.
Multi& TheMulti() {
  static Multi* m = [] {
    GlobalInit();
    auto* x = new Multi;
    x->handle = curl_multi_init();
    return x;
  }();
  return *m;
}

// The worker: adds and removes what the main thread queued, moves the bytes,
// and queues each finished transfer (already out of the multi).
void RunWorker(Multi& m) {
  while (!m.stopping.load()) {
    bool tookOut = false;
    {
      std::lock_guard lock(m.lock);
      for (CURL* e : m.toAdd)
        if (curl_multi_add_handle(m.handle, e) != CURLM_OK) m.done.emplace_back(e, CURLE_FAILED_INIT);
      m.toAdd.clear();
      for (CURL* e : m.toRemove) curl_multi_remove_handle(m.handle, e);  // fine when already out
      tookOut = !m.toRemove.empty();
      m.toRemove.clear();
    }
    if (tookOut) m.removed.notify_all();
    int still = 0;
    curl_multi_perform(m.handle, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m.handle, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* e = msg->easy_handle;
      const CURLcode code = msg->data.result;
      curl_multi_remove_handle(m.handle, e);
      std::lock_guard lock(m.lock);
      m.done.emplace_back(e, code);
    }
    // Sleeps until a socket is ready, a timer of curl's is due or the main
    // thread calls curl_multi_wakeup.
    curl_multi_poll(m.handle, nullptr, 0, 1000, nullptr);
  }
}

void StopWorker() {
  Multi& m = TheMulti();
  m.stopping = true;
  curl_multi_wakeup(m.handle);
  if (m.worker.joinable()) m.worker.join();
}

void StartWorker(Multi& m) {
  if (m.workerStarted) return;
  m.workerStarted = true;
  m.worker = std::thread([&m] { RunWorker(m); });
  // Stopped at exit before the libraries' own clean-up (OpenSSL's runs from
  // an atexit handler registered at its start, before this one), so that no
  // transfer still running touches what they free. Transfers still running
  // then are left as they are.
  std::atexit(StopWorker);
}

// Takes a handle back from the worker (a running transfer, or one queued to
// start or already finished); afterwards no callback of it runs any more.
void TakeBack(Multi& m, CURL* e) {
  std::unique_lock lock(m.lock);
  if (auto it = std::find(m.toAdd.begin(), m.toAdd.end(), e); it != m.toAdd.end()) {
    m.toAdd.erase(it);
    return;
  }
  m.toRemove.push_back(e);
  curl_multi_wakeup(m.handle);
  m.removed.wait(lock, [&] { return std::find(m.toRemove.begin(), m.toRemove.end(), e) == m.toRemove.end(); });
  m.done.erase(std::remove_if(m.done.begin(), m.done.end(), [e](const auto& d) { return d.first == e; }), m.done.end());
}

void EnsureHook() {
  if (!Engine::Exists()) return;
  Multi& m = TheMulti();
  Engine& e = Engine::Get();
  if (m.hookId != 0 && e.HasFrameHook(m.hookId)) return;
  m.hookId = e.AddFrameHook([] { WebRequest::Pump(); });
}

std::string Trim(std::string s) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

bool IEquals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool DecodeImage(const std::vector<uint8_t>& bytes, ImageRGBA& out, std::string& error) {
  if (bytes.empty()) {
    error = "Empty image data";
    return false;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!loaded) {
    error = std::string("Failed to decode image: ") + IMG_GetError();
    return false;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    error = std::string("Failed to convert image: ") + SDL_GetError();
    return false;
  }
  out.width = rgba->w;
  out.height = rgba->h;
  out.pixels.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(out.pixels.data() + static_cast<size_t>(y) * rgba->w * 4,
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- MultipartForm

void MultipartForm::AddField(std::string name, std::string value) {
  fields_.push_back({std::move(name), std::move(value), {}, {}, false});
}

void MultipartForm::AddBinaryData(std::string name, std::vector<uint8_t> data, std::string fileName,
                                  std::string contentType) {
  fields_.push_back({std::move(name), std::string(data.begin(), data.end()), std::move(fileName),
                     contentType.empty() ? std::string("application/octet-stream") : std::move(contentType), true});
}

// ---------------------------------------------------------------- callbacks

size_t WebRequest::Impl::OnWrite(char* ptr, size_t size, size_t nmemb, void* user) {
  auto* r = static_cast<WebRequest*>(user);
  Impl& impl = *r->impl_;
  const size_t n = size * nmemb;
  if (r->handler_ == Handler::File) {
    if (!impl.out || std::fwrite(ptr, 1, n, impl.out) != n) return 0;  // aborts: write error
  } else {
    if (impl.body.empty()) {
      curl_off_t len = -1;
      if (curl_easy_getinfo(impl.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK && len > 0 &&
          len <= (curl_off_t{1} << 31))
        impl.body.reserve(static_cast<size_t>(len));
    }
    impl.body.insert(impl.body.end(), reinterpret_cast<uint8_t*>(ptr), reinterpret_cast<uint8_t*>(ptr) + n);
  }
  impl.downloaded.fetch_add(static_cast<int64_t>(n), std::memory_order_relaxed);
  if (impl.expected.load(std::memory_order_relaxed) < 0) {
    curl_off_t len = -1;
    if (curl_easy_getinfo(impl.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK && len >= 0)
      impl.expected.store(len, std::memory_order_relaxed);
  }
  return n;
}

size_t WebRequest::Impl::OnHeader(char* ptr, size_t size, size_t nmemb, void* user) {
  auto* r = static_cast<WebRequest*>(user);
  Impl& impl = *r->impl_;
  const size_t n = size * nmemb;
  std::string line(ptr, n);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response (after a redirect or a 100 Continue): forget the previous one.
    impl.statusLine = Trim(line);
    impl.responseHeaders.clear();
    impl.expected.store(-1, std::memory_order_relaxed);
    return n;
  }
  const size_t colon = line.find(':');
  if (colon != std::string::npos)
    impl.responseHeaders.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  return n;
}

CURLcode WebRequest::Impl::OnSslContext(CURL*, void* sslctx, void* user) {
  const auto* path = static_cast<const std::string*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslctx));
  BIO* bio = BIO_new_file(path->c_str(), "r");
  if (!bio || !store) {
    if (bio) BIO_free(bio);
    return CURLE_SSL_CACERT_BADFILE;
  }
  int added = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, cert) == 1) ++added;
    X509_free(cert);
  }
  ERR_clear_error();  // the end of the file reads as an error
  BIO_free(bio);
  return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// ---------------------------------------------------------------- WebRequest

WebRequest::WebRequest(std::string url, Handler handler) : url_(std::move(url)), handler_(handler) {}

WebRequest::~WebRequest() {
  if (impl_ && impl_->inMulti) TakeBack(TheMulti(), impl_->easy);
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Handler::Buffer));
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url) {
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Handler::Texture));
}

std::shared_ptr<WebRequest> WebRequest::GetFile(std::string url, std::string savePath) {
  auto r = std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Handler::File));
  r->savePath_ = std::move(savePath);
  return r;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, MultipartForm form) {
  auto r = std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Handler::Buffer));
  r->isPost_ = true;
  r->form_ = std::move(form);
  return r;
}

std::shared_ptr<WebRequest> WebRequest::PostUrlEncoded(std::string url, std::string body) {
  auto r = std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Handler::Buffer));
  r->isUrlEncoded_ = true;
  r->encodedBody_ = std::move(body);
  return r;
}

std::string WebRequest::UrlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  requestHeaders_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetExtraCaFile(std::string path) { TheMulti().extraCaFile = std::move(path); }
const std::string& WebRequest::extraCaFile() { return TheMulti().extraCaFile; }

float WebRequest::progress() const {
  if (isDone()) return 1.0f;
  if (expected_ <= 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(static_cast<double>(downloaded_) / static_cast<double>(expected_)));
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
  std::string found;
  for (const auto& [k, v] : responseHeaders_)
    if (IEquals(k, name)) found = v;
  return found;
}

void WebRequest::Prepare() {
  GlobalInit();
  impl_ = std::make_unique<Impl>();
  CURL* e = impl_->easy = curl_easy_init();
  curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, this);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, impl_->errbuf);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 32L);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024L);
  // The peer is always checked; these are curl's defaults, set here so that
  // nobody mistakes their absence for a choice.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  impl_->caFile = TheMulti().extraCaFile;
  if (!impl_->caFile.empty()) {
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Impl::OnSslContext);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &impl_->caFile);
    curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);  // the cached store would carry the extra CA
  }
  if (timeoutSeconds_ > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds_));
  for (const auto& [k, v] : requestHeaders_) impl_->headers = curl_slist_append(impl_->headers, (k + ": " + v).c_str());
  if (isPost_) {
    impl_->headers = curl_slist_append(impl_->headers, "Expect:");
    impl_->mime = curl_mime_init(e);
    for (const auto& f : form_.fields()) {
      curl_mimepart* part = curl_mime_addpart(impl_->mime);
      curl_mime_name(part, f.name.c_str());
      curl_mime_data(part, f.value.data(), f.value.size());
      if (f.isFile) {
        curl_mime_filename(part, f.fileName.c_str());
        curl_mime_type(part, f.contentType.c_str());
      }
    }
    curl_easy_setopt(e, CURLOPT_MIMEPOST, impl_->mime);
  } else if (isUrlEncoded_) {
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(encodedBody_.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, encodedBody_.data());
  }
  if (impl_->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, impl_->headers);
  if (handler_ == Handler::File) {
    impl_->partPath = savePath_ + ".part";
    std::error_code ec;
    const fs::path parent = fs::path(savePath_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    impl_->out = std::fopen(impl_->partPath.c_str(), "wb");
  }
}

void WebRequest::Finish(int code) {
  body_ = std::move(impl_->body);
  statusLine_ = std::move(impl_->statusLine);
  responseHeaders_ = std::move(impl_->responseHeaders);
  downloaded_ = impl_->downloaded.load();
  expected_ = impl_->expected.load();
  if (impl_->out) {
    const bool closedOk = std::fclose(impl_->out) == 0;
    impl_->out = nullptr;
    if (!closedOk && code == CURLE_OK) code = CURLE_WRITE_ERROR;
  }
  long status = 0;
  curl_easy_getinfo(impl_->easy, CURLINFO_RESPONSE_CODE, &status);
  responseCode_ = status;
  if (code != CURLE_OK) {
    result_ = Result::ConnectionError;
    error_ = impl_->errbuf[0] ? impl_->errbuf : curl_easy_strerror(static_cast<CURLcode>(code));
  } else if (status >= 400) {
    result_ = Result::ProtocolError;
    error_ = statusLine_.empty() ? "HTTP/1.1 " + std::to_string(status) : statusLine_;
  } else {
    result_ = Result::Success;
  }
  if (result_ == Result::Success && handler_ == Handler::Texture) {
    auto img = std::make_unique<ImageRGBA>();
    if (DecodeImage(body_, *img, error_))
      texture_ = std::move(img);
    else
      result_ = Result::DataProcessingError;
  }
  if (handler_ == Handler::File) {
    std::error_code ec;
    if (result_ == Result::Success && !impl_->out) {
      if (impl_->partPath.empty() || !fs::exists(impl_->partPath, ec)) {
        result_ = Result::DataProcessingError;
        error_ = "Cannot write " + savePath_;
      } else {
        fs::rename(impl_->partPath, savePath_, ec);
        if (ec) {
          result_ = Result::DataProcessingError;
          error_ = "Cannot write " + savePath_ + ": " + ec.message();
        }
      }
    }
    if (result_ != Result::Success && !impl_->partPath.empty()) fs::remove(impl_->partPath, ec);
  }
  if (expected_ < 0 && result_ == Result::Success) expected_ = downloaded_;
  // The easy handle goes now: a finished request keeps only its results.
  impl_.reset();
}

std::shared_ptr<WebRequest> WebRequest::Send() {
  auto self = shared_from_this();
  if (started_) return self;
  started_ = true;
  Prepare();
  Multi& m = TheMulti();
  impl_->inMulti = true;
  m.running.push_back(self);
  EnsureHook();
  StartWorker(m);
  // The worker puts the request on the wire now; its completion is still
  // reported only by Pump, once per frame.
  {
    std::lock_guard lock(m.lock);
    m.toAdd.push_back(impl_->easy);
  }
  curl_multi_wakeup(m.handle);
  return self;
}

bool WebRequest::SendBlocking() {
  if (started_) return result_ == Result::Success;
  started_ = true;
  Prepare();
  const CURLcode code = curl_easy_perform(impl_->easy);
  Finish(code);
  return result_ == Result::Success;
}

void WebRequest::Abort() {
  if (isDone() || !started_) {
    if (!started_) {
      started_ = true;
      result_ = Result::Aborted;
      error_ = "Request aborted";
    }
    return;
  }
  auto self = shared_from_this();  // keep alive while it leaves the list
  Multi& m = TheMulti();
  if (impl_ && impl_->inMulti) {
    TakeBack(m, impl_->easy);
    impl_->inMulti = false;
  }
  if (impl_ && impl_->out) {
    std::fclose(impl_->out);
    impl_->out = nullptr;
    std::error_code ec;
    fs::remove(impl_->partPath, ec);
  }
  impl_.reset();
  result_ = Result::Aborted;
  error_ = "Request aborted";
  m.running.erase(std::remove(m.running.begin(), m.running.end(), self), m.running.end());
}

void WebRequest::Pump() {
  Multi& m = TheMulti();
  if (m.running.empty()) return;
  std::vector<std::pair<CURL*, CURLcode>> finished;
  {
    std::lock_guard lock(m.lock);
    finished.swap(m.done);
  }
  for (const auto& r : m.running) {
    r->downloaded_ = r->impl_->downloaded.load(std::memory_order_relaxed);
    r->expected_ = r->impl_->expected.load(std::memory_order_relaxed);
  }
  for (const auto& [easy, code] : finished) {
    auto it = std::find_if(m.running.begin(), m.running.end(),
                           [easy = easy](const auto& p) { return p->impl_ && p->impl_->easy == easy; });
    if (it == m.running.end()) continue;
    std::shared_ptr<WebRequest> r = *it;
    m.running.erase(it);
    r->impl_->inMulti = false;
    r->Finish(code);
  }
}

int WebRequest::runningCount() { return static_cast<int>(TheMulti().running.size()); }

}  // namespace orv::engine
