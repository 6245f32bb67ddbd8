// SPDX-License-Identifier: MIT
#include "support/HttpTestServer.h"

#include "engine/web/WebRequest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace orv::test {

namespace {

// Serves HTTP and HTTPS requests with plain socket code, so that a test can delay, cut, drip or
// replace an answer. An accept thread gives each connection a worker thread, which parses one
// request, records it, picks its fault and content, and sends one answer. Test calls and workers
// meet in maps keyed by the decoded path and guarded by one mutex, and a condition variable wakes
// workers waiting for a release or a drip. Stop joins the accept thread before the workers, and
// the TLS context is freed after both. For HTTPS the certificate files must exist before the
// server is built.
bool IEquals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// "%XX" becomes its byte; a "%" without two hex digits stays as it is.
std::string PercentDecode(const std::string& s) {
  auto hex = [](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the string: "/a%20b" gives 2 * 16 + 0 = 32, a space, while "%2"
    // at the end is copied unchanged.
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Also drops the "\r" that getline leaves on each header line. The casts are needed because
// isspace is undefined for negative char values.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // The status line needs some text here, but clients act on the number, so a fault may use a
    // code that is not listed.
    default: return "Status";
  }
}

// Turns a nonzero result into an exception that carries the command and its output, so a failed
// certificate step stops Make at once.
std::string Run(const std::string& cmd) {
  std::string out;
  if (RunCommand(cmd, &out) != 0) throw std::runtime_error("command failed: " + cmd + "\n" + out);
  return out;
}

}  // namespace

// ---------------------------------------------------------------- certificates

TestCertificates TestCertificates::Make(const fs::path& dir, const std::string& subjectAltName) {
  fs::create_directories(dir);
  const std::string ssl = ORV_OPENSSL_EXE;
  const std::string d = dir.string();
  // Only names the files; the commands below create them. The CA's own key, ca.key, stays in the
  // folder and is not returned.
  TestCertificates c{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
  // -nodes leaves the keys unencrypted, so neither openssl nor the server has to ask for a
  // passphrase.
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  Run(ssl + " req -x509" + ec + " -keyout '" + d + "/ca.key' -out '" + d +
      "/ca.pem' -days 2 -subj '/CN=Orv Test CA' -addext 'basicConstraints=critical,CA:TRUE'"
      " -addext 'keyUsage=critical,keyCertSign,cRLSign'");
  Run(ssl + " req" + ec + " -keyout '" + d + "/server.key' -out '" + d + "/server.csr' -subj '/CN=127.0.0.1'");
  // The signing step takes the extensions from this file, not from the request, so the
  // subjectAltName has to be written here to reach the server certificate.
  WriteFile(dir / "ext.cnf", "subjectAltName=" + subjectAltName + "\nbasicConstraints=CA:FALSE\n"
                             "extendedKeyUsage=serverAuth\n");
  Run(ssl + " x509 -req -in '" + d + "/server.csr' -CA '" + d + "/ca.pem' -CAkey '" + d +
      "/ca.key' -CAcreateserial -out '" + d + "/server.pem' -days 2 -extfile '" + d + "/ext.cnf'");
  return c;
}

// ---------------------------------------------------------------- connection

struct HttpTestServer::Connection {
  int fd = -1;
  SSL* ssl = nullptr;
  std::atomic<bool> closed{false};

  // SSL_set_fd leaves the socket's ownership with the caller, so the SSL object goes first and the
  // descriptor is closed separately.
  ~Connection() {
    if (ssl) SSL_free(ssl);
    if (fd >= 0) ::close(fd);
  }
  // End of stream, an error and the receive timeout all come back as -1, so callers need one test
  // to give up.
  long Read(char* buf, size_t n) {
    if (ssl) {
      const int r = SSL_read(ssl, buf, static_cast<int>(n));
      return r > 0 ? r : -1;
    }
    const ssize_t r = ::recv(fd, buf, n, 0);
    return r > 0 ? static_cast<long>(r) : -1;
  }
  // Loops because a send may take only part of the buffer; false means the connection is no longer
  // usable.
  bool Write(const char* p, size_t n) {
    while (n > 0) {
      long w;
      if (ssl)
        w = SSL_write(ssl, p, static_cast<int>(n));
      else
        w = static_cast<long>(::send(fd, p, n, MSG_NOSIGNAL));
      if (w <= 0) return false;
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }
  bool Write(const std::string& s) { return Write(s.data(), s.size()); }
  // True when the client closed its side.
  bool PeerGone() const {
    if (closed) return true;
    // POLLRDHUP reports that the peer shut down its sending side even while unread bytes are still
    // queued.
    pollfd p{fd, static_cast<short>(POLLIN | POLLRDHUP), 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) return true;
    // On plain HTTP, readable with zero bytes to peek means end of stream. MSG_PEEK leaves real
    // data in place. Under TLS the raw bytes are encrypted records, so they are not examined.
    if (!ssl && (p.revents & POLLIN)) {
      char c;
      return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }
    return false;
  }
};

// The first header of that name wins when the client sent several.
std::string HttpTestServer::Request::Header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (IEquals(k, name)) return v;
  return {};
}

// ---------------------------------------------------------------- server

HttpTestServer::HttpTestServer(const TestCertificates* tls) {
  // Needed for TLS above all: plain sends pass MSG_NOSIGNAL, but SSL_write writes to the socket
  // without it.
  std::signal(SIGPIPE, SIG_IGN);  // a client that leaves must not end the test process
  if (tls) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, tls->serverCert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, tls->serverKey.c_str(), SSL_FILETYPE_PEM) != 1) {
      // The destructor does not run when a constructor throws, so the context has to be freed
      // here.
      if (ctx) SSL_CTX_free(ctx);
      throw std::runtime_error("HttpTestServer: cannot load the server certificate");
    }
    sslCtx_ = ctx;
  }
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below reads back which one it was.
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 128) != 0)
    throw std::runtime_error("HttpTestServer: cannot listen on 127.0.0.1");
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because the loop uses the listening socket and the TLS context at once.
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
  // Workers use the TLS context, so they must be joined before it is freed.
  Stop();
  if (sslCtx_) SSL_CTX_free(static_cast<SSL_CTX*>(sslCtx_));
}

std::string HttpTestServer::origin() const { return std::string(sslCtx_ ? "https://" : "http://") + hostPort(); }
std::string HttpTestServer::hostPort() const { return "127.0.0.1:" + std::to_string(port_); }

void HttpTestServer::Stop() {
  // Only the first call does the work, so the destructor may follow an explicit Stop.
  if (stopping_.exchange(true)) return;
  cv_.notify_all();
  // Joined before the lock is taken: the accept loop locks mutex_ itself, and once it has ended no
  // worker can be added.
  if (acceptThread_.joinable()) acceptThread_.join();
  std::vector<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    // Shutting the sockets down wakes workers blocked in a read or write. The descriptors are not
    // closed here, since each Connection closes its own.
    for (auto& w : live_)
      if (auto c = w.lock()) ::shutdown(c->fd, SHUT_RDWR);
    // Moved out so the joins below run without mutex_, which the workers still need in order to
    // finish.
    workers = std::move(workers_);
  }
  for (auto& w : workers)
    if (w.thread.joinable()) w.thread.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

void HttpTestServer::ServeFolder(const fs::path& dir, const std::string& urlPrefix) {
  std::lock_guard lock(mutex_);
  folders_.emplace_back(urlPrefix, dir);
}

void HttpTestServer::SetFile(const std::string& path, std::string bytes) {
  std::lock_guard lock(mutex_);
  files_[path] = std::move(bytes);
}

void HttpTestServer::RemoveFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.erase(path);
}

void HttpTestServer::SetFault(const std::string& path, const Fault& fault) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier fault of the path and restarts its request count at 0.
  faults_[path] = {fault, 0};
}

void HttpTestServer::ClearFault(const std::string& path) {
  std::lock_guard lock(mutex_);
  faults_.erase(path);
}

void HttpTestServer::Hold(const std::string& path) {
  std::lock_guard lock(mutex_);
  held_[path] = true;
}

void HttpTestServer::Release(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    held_[path] = false;
    // A hold set through a fault is lifted in the stored fault, so later requests pass too, until
    // SetFault sets it again.
    if (auto it = faults_.find(path); it != faults_.end()) it->second.first.hold = false;
  }
  cv_.notify_all();
}

int HttpTestServer::WaitingCount(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = waiting_.find(path);
  return it == waiting_.end() ? 0 : it->second;
}

void HttpTestServer::Drip(const std::string& path, int pieces) {
  {
    std::lock_guard lock(mutex_);
    // Pieces add up and are kept, so a test may grant them before the request arrives.
    dripTokens_[path] += pieces;
  }
  cv_.notify_all();
}

int HttpTestServer::RequestCount(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

int HttpTestServer::TotalRequests() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(requests_.size());
}

std::vector<HttpTestServer::Request> HttpTestServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Runs pred on the caller's thread without mutex_, so it may call the server's counting methods.
// It is tested at least once, even with a timeout of 0.
bool HttpTestServer::WaitFor(const std::function<bool()>& pred, double timeoutSeconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void HttpTestServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 50 ms limit lets the loop notice stopping_ when no client connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    timeval tv{10, 0};  // a client that sends nothing does not keep a thread forever
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    // Reap the workers that have finished.
    for (auto it = workers_.begin(); it != workers_.end();) {
      // The flag is set after Serve has returned, so this join is brief and cannot wait for
      // mutex_, which is held here.
      if (*it->done) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
    live_.erase(std::remove_if(live_.begin(), live_.end(), [](const auto& w) { return w.expired(); }), live_.end());
    // Kept as a weak pointer so that Stop can reach open connections without prolonging their
    // life.
    live_.push_back(c);
    workers_.push_back({std::thread([this, c, done]() mutable {
                          Serve(std::move(c));
                          *done = true;
                        }),
                        done});
  }
}

// Takes mutex_ itself, so callers must not hold it; ready() runs under it and must not lock it
// again. A true result is checked before the peer is, so work that is already ready goes ahead.
bool HttpTestServer::WaitUntil(Connection& c, const std::function<bool()>& ready, int sliceMs) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) return false;
    if (ready()) return true;
    lock.unlock();
    const bool gone = c.PeerGone();
    lock.lock();
    if (gone) return false;
    // Nothing signals a client's departure, so the wait is cut into slices. A notification missed
    // while the lock was open costs at most one slice.
    cv_.wait_for(lock, std::chrono::milliseconds(sliceMs));
  }
}

bool HttpTestServer::Lookup(const std::string& path, std::string& bytes) {
  // Called with mutex_ held.
  if (auto it = files_.find(path); it != files_.end()) {
    bytes = it->second;
    return true;
  }
  // Folders are tried in the order they were added, and the first with a regular file wins. With
  // prefix "/QDX/", "/QDX/TW/a" looks for "TW/a". The file is read anew for each request, so
  // changes on disk show up.
  for (const auto& [prefix, dir] : folders_) {
    if (path.rfind(prefix, 0) != 0) continue;
    const std::string rel = path.substr(prefix.size());
    if (rel.empty() || rel.find("..") != std::string::npos) continue;
    const fs::path file = dir / rel;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) continue;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
  }
  return false;
}

void HttpTestServer::Serve(std::shared_ptr<Connection> cp) {
  Connection& c = *cp;
  if (sslCtx_) {
    c.ssl = SSL_new(static_cast<SSL_CTX*>(sslCtx_));
    SSL_set_fd(c.ssl, c.fd);
    // A failed handshake returns before anything is counted, so it does not appear in RequestCount
    // or Requests.
    if (SSL_accept(c.ssl) != 1) {
      ERR_clear_error();
      return;  // the client did not trust us, or spoke no TLS
    }
  }
  // Read the head.
  std::string in;
  char buf[16384];
  size_t headEnd;
  while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
    // Tested before each read, so a head without an end is dropped once more than 65536 bytes have
    // come in.
    if (in.size() > 65536) return;
    const long n = c.Read(buf, sizeof buf);
    if (n <= 0) return;
    in.append(buf, static_cast<size_t>(n));
  }
  Request req;
  std::istringstream head(in.substr(0, headEnd));
  std::string line;
  std::getline(head, line);
  {
    std::istringstream rl(Trim(line));
    std::string target;
    rl >> req.method >> target;
    const size_t q = target.find('?');
    req.rawPath = target.substr(0, q);
    // Split at "?" before decoding, so an encoded "%3F" stays part of the path. "/a%20b?x=1" gives
    // path "/a b" and query "x=1".
    req.path = PercentDecode(req.rawPath);
    if (q != std::string::npos) req.query = target.substr(q + 1);
  }
  while (std::getline(head, line)) {
    const size_t colon = line.find(':');
    if (colon != std::string::npos) req.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  // Reads may run past the head; what follows the 4 bytes of the blank line is the start of the
  // body.
  std::string rest = in.substr(headEnd + 4);
  const std::string cl = req.Header("Content-Length");
  if (!cl.empty()) {
    const size_t want = std::stoul(cl);
    // The client may be waiting for this go-ahead before it sends the body; it is skipped when the
    // whole body has already arrived.
    if (IEquals(req.Header("Expect"), "100-continue") && rest.size() < want && !c.Write("HTTP/1.1 100 Continue\r\n\r\n"))
      return;
    while (rest.size() < want) {
      const long n = c.Read(buf, sizeof buf);
      if (n <= 0) return;
      rest.append(buf, static_cast<size_t>(n));
    }
    req.body = rest.substr(0, want);
  } else if (IEquals(req.Header("Transfer-Encoding"), "chunked")) {
    // Chunked bodies are not parsed. The request is refused here, before it is counted.
    c.Write("HTTP/1.1 411 Length Required\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return;
  }

  // Count it and pick what to do.
  const std::string path = req.path;
  std::optional<Fault> fault;
  std::string content;
  bool found;
  {
    std::lock_guard lock(mutex_);
    counts_[path] += 1;
    requests_.push_back(req);
    if (auto it = faults_.find(path); it != faults_.end()) {
      auto& [f, seen] = it->second;
      // With times = 2 the requests seen as 0 and 1 get the fault and the third does not. The
      // fault is copied, so later changes leave this request alone, except for the hold, which is
      // looked up again below.
      if (f.times < 0 || seen < f.times) fault = f;
      ++seen;
    }
    found = Lookup(path, content);
  }
  cv_.notify_all();
  if (const int delay = answerDelayMs_.load(); delay > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));

  const bool hold = (fault && fault->hold) || [&] {
    std::lock_guard lock(mutex_);
    return held_[path];
  }();
  if (hold) {
    {
      std::lock_guard lock(mutex_);
      waiting_[path] += 1;
    }
    // Goes on when neither kind of hold remains. A fault removed by ClearFault counts as released
    // as well, noticed at the next slice.
    const bool go = WaitUntil(c, [&] {
      auto f = faults_.find(path);
      const bool faultHold = fault && fault->hold && f != faults_.end() && f->second.first.hold;
      return !held_[path] && !faultHold;
    });
    {
      std::lock_guard lock(mutex_);
      waiting_[path] -= 1;
    }
    if (!go) return;
    std::lock_guard lock(mutex_);
    found = Lookup(path, content);  // the test may have changed it meanwhile
  }

  int status = found ? 200 : 404;
  std::string body = found ? content : std::string("Not Found");
  // Status and body are replaced independently: a fault with only a body on an unknown path still
  // answers 404.
  if (fault) {
    if (fault->status) status = fault->status;
    if (fault->body) body = *fault->body;
  }
  // Content-Length is the full body size even when fewer bytes will follow, which is how the
  // client can tell a cut answer.
  std::string response = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                         "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  if (!c.Write(response)) return;
  if (req.method == "HEAD") return;

  size_t limit = body.size();
  // When both limits are set the smaller one counts. A 100-byte body with truncateAfter = 40
  // announces 100 and sends 40.
  if (fault && fault->truncateAfter >= 0) limit = std::min(limit, static_cast<size_t>(fault->truncateAfter));
  if (fault && fault->stallAfter >= 0) limit = std::min(limit, static_cast<size_t>(fault->stallAfter));
  size_t sent = 0;
  if (fault && fault->dripBytes > 0) {
    while (sent < limit) {
      if (fault->dripGated) {
        {
          std::lock_guard lock(mutex_);
          waiting_[path] += 1;
        }
        // In gated mode even the first piece waits for a Drip call; in interval mode the first
        // goes out at once.
        const bool go = WaitUntil(c, [&] { return dripTokens_[path] > 0; });
        std::lock_guard lock(mutex_);
        waiting_[path] -= 1;
        if (!go) return;
        dripTokens_[path] -= 1;
      } else if (sent > 0 && fault->dripIntervalMs > 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(fault->dripIntervalMs);
        // Waits through WaitUntil rather than sleeping, so a leaving client or Stop ends it.
        // Nobody notifies when time passes, hence the shorter 5 ms slices.
        if (!WaitUntil(c, [&] { return std::chrono::steady_clock::now() >= until; }, 5)) return;
      }
      // The last piece may be shorter: a limit of 10 with dripBytes = 4 sends 4, 4 and 2.
      const size_t n = std::min(fault->dripBytes, limit - sent);
      if (!c.Write(body.data() + sent, n)) return;
      sent += n;
    }
  } else {
    if (!c.Write(body.data(), limit)) return;
    sent = limit;
  }
  if (fault && fault->stallAfter >= 0 && sent < body.size()) {
    // Stalled: keep the connection open and silent until the client leaves.
    WaitUntil(c, [] { return false; });
    return;
  }
  // The TLS closing message is sent only after a complete body, so a truncated answer ends without
  // it, like a broken connection.
  if (c.ssl && sent == body.size()) SSL_shutdown(c.ssl);
}

std::unique_ptr<HttpTestServer> HttpTestServer::StartTrusted(const std::filesystem::path& certDir,
                                                             TestCertificates& certs) {
  certs = TestCertificates::Make(certDir);
  auto server = std::make_unique<HttpTestServer>(&certs);
  // Set on the WebRequest class, not on this server, and not undone when the server is destroyed.
  engine::WebRequest::SetExtraCaFile(certs.caCert.string());
  return server;
}

}  // namespace orv::test
