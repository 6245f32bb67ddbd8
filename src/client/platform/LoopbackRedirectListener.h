// SPDX-License-Identifier: MIT
// The browser's way back into the game after a login or a dialog: a one-shot
// HTTP listener on 127.0.0.1 with a port the system picks.
//
// It takes exactly one request: a GET of the expected path carrying the
// expected `state` (when one is set). That request is answered with a short
// HTML page, its query parameters are kept and the listener closes, so a
// second request finds no one listening. Anything else (another method,
// another path, a wrong or missing state) is answered "400 Bad Request" and
// changes nothing.
//
// The listener runs on a thread of its own; done() and params() may be read
// from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace orv {

class LoopbackRedirectListener {
 public:
  LoopbackRedirectListener() = default;
  ~LoopbackRedirectListener();
  LoopbackRedirectListener(const LoopbackRedirectListener&) = delete;
  LoopbackRedirectListener& operator=(const LoopbackRedirectListener&) = delete;

  // False when no socket could be opened.
  bool Start(std::string expectedPath, std::string expectedState);
  void Stop();

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port><expectedPath>"
  std::string redirectUri() const;
  // True once the one request was taken.
  bool done() const { return done_; }
  // Its query parameters, percent-decoded.
  std::map<std::string, std::string> params() const;
  int refusedCount() const { return refused_; }

  // Splits "a=1&b=x%20y" into its decoded pairs ('+' is a space).
  static std::map<std::string, std::string> ParseQuery(const std::string& query);
  // Whether the head of a request (request line and headers) is the one
  // expected; its query parameters go to `params` when it is.
  static bool Expected(const std::string& head, const std::string& expectedPath, const std::string& expectedState,
                       std::map<std::string, std::string>& params);

 private:
  void Loop();
  bool Serve(int fd);  // true when this request was the one

  std::string path_;
  std::string state_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::atomic<int> refused_{0};
  mutable std::mutex mutex_;
  std::map<std::string, std::string> params_;
  std::thread thread_;
};

}  // namespace orv
