// SPDX-License-Identifier: MIT
#include "client/platform/LoopbackRedirectListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>

namespace orv {

namespace {

// Waits on a loopback port for one expected browser redirect and keeps its query parameters. Start
// opens the socket and launches Loop, which accepts connections one at a time and gives them to
// Serve; Serve reads the request head, has Expected check it, and answers. A refused request
// leaves the listener open, while an accepted one closes it and sets done_. The parameters pass
// between threads under mutex_, and Stop joins the thread before touching the socket.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns '+' into a space and %XX into one byte: "a%20b+c" gives "a b c". A '%' without two hex
// digits after it is copied as it stands.
std::string Decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 &&
               HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      // Skips the two digits so that decoding happens once: "%2541" becomes "%41", not "A".
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL makes a closed
    // connection an error return instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

void Answer(int fd, const char* status, const std::string& html) {
  SendAll(fd, std::string("HTTP/1.1 ") + status +
                  "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
                  "Content-Length: " +
                  std::to_string(html.size()) + "\r\n\r\n" + html);
}

}  // namespace

LoopbackRedirectListener::~LoopbackRedirectListener() { Stop(); }

std::map<std::string, std::string> LoopbackRedirectListener::ParseQuery(const std::string& query) {
  std::map<std::string, std::string> out;
  size_t start = 0;
  // The <= allows a last pass with start at the end of the string, which yields an empty pair and
  // is skipped. For "a=1&" the passes start at 0 and 4, and start = 5 ends the loop.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    if (!pair.empty()) {
      const size_t eq = pair.find('=');
      // Splitting comes before decoding, so "code=a%26b" stays one pair with the value "a&b". A
      // name without '=' gets an empty value, and a repeated name keeps its last one.
      out[Decode(pair.substr(0, eq))] = eq == std::string::npos ? "" : Decode(pair.substr(eq + 1));
    }
    start = end + 1;
  }
  return out;
}

bool LoopbackRedirectListener::Expected(const std::string& head, const std::string& expectedPath,
                                        const std::string& expectedState, std::map<std::string, std::string>& params) {
  const std::string line = head.substr(0, head.find("\r\n"));
  const size_t sp1 = line.find(' ');
  if (sp1 == std::string::npos) return false;
  const size_t sp2 = line.find(' ', sp1 + 1);
  if (sp2 == std::string::npos) return false;
  if (line.substr(0, sp1) != "GET") return false;
  const std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const size_t q = target.find('?');
  // The path is compared exactly and undecoded; without a '?' the whole target is the path.
  if (target.substr(0, q) != expectedPath) return false;
  auto query = ParseQuery(q == std::string::npos ? "" : target.substr(q + 1));
  // An empty expected state turns this check off. params is written after all checks have passed,
  // so a refusal leaves it untouched.
  if (!expectedState.empty()) {
    const auto it = query.find("state");
    if (it == query.end() || it->second != expectedState) return false;
  }
  params = std::move(query);
  return true;
}

bool LoopbackRedirectListener::Start(std::string expectedPath, std::string expectedState) {
  // Ends any earlier run first, so no old thread is using the fields reset below.
  Stop();
  path_ = std::move(expectedPath);
  state_ = std::move(expectedState);
  stop_ = false;
  done_ = false;
  refused_ = 0;
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname reads back the one chosen, which
  // redirectUri needs.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Loop(); });
  return true;
}

void LoopbackRedirectListener::Stop() {
  stop_ = true;
  // Joined before the close, since Loop uses the descriptor and may close it itself. An idle Loop
  // sees stop_ within about 50 ms; one inside Serve finishes that connection first.
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

std::string LoopbackRedirectListener::redirectUri() const {
  return "http://127.0.0.1:" + std::to_string(port_) + path_;
}

std::map<std::string, std::string> LoopbackRedirectListener::params() const {
  std::lock_guard lock(mutex_);
  return params_;
}

void LoopbackRedirectListener::Loop() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const bool taken = Serve(fd);
    ::close(fd);
    if (taken) {
      // Nobody listens any more: a second request is refused by the system.
      ::close(listenFd_);
      listenFd_ = -1;
      // Set after Serve has stored the parameters, so whoever sees done_ can read them.
      done_ = true;
      return;
    }
  }
}

bool LoopbackRedirectListener::Serve(int fd) {
  // Two seconds for each recv, not for the whole request, so that a silent client cannot hold the
  // thread for good.
  timeval tv{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string head;
  char buf[1024];
  // Reads up to the blank line that ends the head; a timeout, a closed connection or 8192 bytes
  // also end the loop, and Expected then judges what has arrived.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  std::map<std::string, std::string> query;
  const bool ok = Expected(head, path_, state_, query);
  if (!ok) {
    ++refused_;
    Answer(fd, "400 Bad Request", "<!DOCTYPE html><html><body><p>This request was not expected.</p></body></html>");
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    params_ = std::move(query);
  }
  Answer(fd, "200 OK",
         "<!DOCTYPE html><html><head><title>Orv</title></head><body><p>Done. You may close this window and return "
         "to the game.</p></body></html>");
  return true;
}

}  // namespace orv
