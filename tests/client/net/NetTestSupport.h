// SPDX-License-Identifier: MIT
// Loopback helpers of the networking tests: a one-client TCP server on
// 127.0.0.1 with a free port, the simulator as a child process, and frame
// builders.
#pragma once

#include <sys/types.h>

#include <asio.hpp>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::test {

// Builds a server frame (both kind bytes), not scrambled.
std::vector<uint8_t> ServerFrame(uint8_t main, uint8_t sub, const std::vector<uint8_t>& payload);
// XORs the bytes with the client's key.
std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes);

// Polls `pred` every millisecond of real time, calling `step` in between
// (a frame, typically), for up to `seconds`. For waits on real sockets only;
// nothing here measures time.
bool WaitFor(const std::function<bool()>& pred, const std::function<void()>& step = {}, double seconds = 10.0);

// Accepts one client on 127.0.0.1 and records what it sends (un-scrambled).
class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  uint16_t port() const { return port_; }
  bool WaitAccepted(double seconds = 10.0);
  // Bytes received so far (already un-scrambled).
  std::vector<uint8_t> Received() const;
  bool WaitReceived(size_t count, double seconds = 10.0);
  // Sends raw bytes (scramble them first when they should decode).
  void Send(const std::vector<uint8_t>& bytes);
  // Closes the accepted connection.
  void CloseClient();

 private:
  asio::io_context context_;
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::tcp::socket client_;
  uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<uint8_t> received_;
  std::atomic<bool> accepted_{false};
};

// A port on 127.0.0.1 that nothing listens on (bound once, then closed).
uint16_t ClosedPort();

// orv-tools gamesim as a child process; stdout lines are collected.
class GameSimProcess {
 public:
  explicit GameSimProcess(const std::vector<std::string>& args);
  ~GameSimProcess();
  uint16_t port() const { return port_; }
  // Waits for a line containing `fragment`.
  bool WaitLine(const std::string& fragment, double seconds = 10.0);
  std::vector<std::string> Lines() const;
  // Waits for the process to end; its exit status (-1 on time-out).
  int Wait(double seconds = 10.0);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  uint16_t port_ = 0;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool exited_ = false;
  int status_ = -1;
};

}  // namespace orv::test
