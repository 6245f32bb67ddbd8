// SPDX-License-Identifier: MIT
#include "NetTestSupport.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "client/net/OrvNetwork.h"

// Builds and scrambles frames, polls for conditions, and runs the two peers that network tests
// talk to: an in-process server and a spawned simulator. Each peer starts a background thread in
// its constructor, which blocks on a socket or pipe and appends what it reads to a mutex-guarded
// list. Test code polls or waits on that list. The destructors first make the blocking call
// return, then join the thread, and only then close the descriptor it was using.
extern char** environ;

namespace orv::test {

std::vector<uint8_t> ServerFrame(uint8_t main, uint8_t sub, const std::vector<uint8_t>& payload) {
  // The length counts the whole frame: 3 magic, 2 length and 2 kind bytes plus the payload. Five
  // payload bytes give 12, sent low byte first as 0x0C 0x00. Above 65528 payload bytes it no
  // longer fits 16 bits.
  const size_t length = payload.size() + 7;
  std::vector<uint8_t> f = {0x24, 0x25, 0x5E, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), main, sub};
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes) {
  // XOR undoes itself, so a second pass restores the plain bytes.
  for (auto& b : bytes) b ^= OrvNetwork::COMMAND_XOR_BYTE();
  return bytes;
}

bool WaitFor(const std::function<bool()>& pred, const std::function<void()>& step, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the deadline, so one that already holds succeeds even with zero
  // seconds.
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (step) step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

LoopbackServer::LoopbackServer() : acceptor_(context_), client_(context_) {
  const asio::ip::tcp::endpoint ep(asio::ip::make_address_v4("127.0.0.1"), 0);
  acceptor_.open(ep.protocol());
  acceptor_.bind(ep);
  // Listening starts before the thread does, so a client may connect as soon as the constructor
  // returns.
  acceptor_.listen();
  port_ = acceptor_.local_endpoint().port();
  thread_ = std::thread([this] {
    std::error_code ec;
    acceptor_.accept(client_, ec);
    if (ec) return;
    accepted_ = true;
    std::vector<uint8_t> chunk(65536);
    for (;;) {
      const size_t n = client_.read_some(asio::buffer(chunk), ec);
      if (ec || n == 0) return;
      std::lock_guard lock(mutex_);
      for (size_t i = 0; i < n; ++i) received_.push_back(chunk[i] ^ OrvNetwork::COMMAND_XOR_BYTE());
    }
  });
}

LoopbackServer::~LoopbackServer() {
  std::error_code ec;
  if (!accepted_) {
    // Unblock accept with a connection of our own.
    asio::ip::tcp::socket s(context_);
    s.connect({asio::ip::make_address_v4("127.0.0.1"), port_}, ec);
    thread_.join();
  } else {
    ::shutdown(client_.native_handle(), SHUT_RDWR);
    // The shutdown ends the blocking read while the descriptor stays valid; closing has to wait
    // for this join.
    thread_.join();
  }
  client_.close(ec);
  acceptor_.close(ec);
}

bool LoopbackServer::WaitAccepted(double seconds) {
  return WaitFor([this] { return accepted_.load(); }, {}, seconds);
}

std::vector<uint8_t> LoopbackServer::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

bool LoopbackServer::WaitReceived(size_t count, double seconds) {
  return WaitFor([&] { return Received().size() >= count; }, {}, seconds);
}

// Needs an accepted client, so wait for WaitAccepted first.
void LoopbackServer::Send(const std::vector<uint8_t>& bytes) { asio::write(client_, asio::buffer(bytes)); }

void LoopbackServer::CloseClient() { ::shutdown(client_.native_handle(), SHUT_RDWR); }

uint16_t ClosedPort() {
  asio::io_context context;
  asio::ip::tcp::acceptor a(context, {asio::ip::make_address_v4("127.0.0.1"), 0});
  return a.local_endpoint().port();
}

GameSimProcess::GameSimProcess(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argv = {ORV_TOOLS_EXE, "gamesim"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // These pointers lead into the strings of argv, which must not change until the spawn is done.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, cargv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, the reader never sees end of file and joining it would
  // hang.
  close(fds[1]);
  out_ = fds[0];
  reader_ = std::thread([this] {
    std::string partial;
    char buf[4096];
    for (;;) {
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) break;
      partial.append(buf, static_cast<size_t>(n));
      size_t nl;
      // A chunk may hold several lines or part of one: "a\nb\nc" stores two and keeps "c" for the
      // next read.
      while ((nl = partial.find('\n')) != std::string::npos) {
        std::lock_guard lock(mutex_);
        lines_.push_back(partial.substr(0, nl));
        partial.erase(0, nl + 1);
        changed_.notify_all();
      }
    }
    std::lock_guard lock(mutex_);
    exited_ = true;
    changed_.notify_all();
  });
  // Without this line port_ stays 0. The port is what follows the last colon.
  if (WaitLine("gamesim listening on 127.0.0.1:")) {
    for (const auto& l : Lines())
      if (auto at = l.rfind(':'); l.find("listening") != std::string::npos && at != std::string::npos)
        port_ = static_cast<uint16_t>(std::stoi(l.substr(at + 1)));
  }
}

GameSimProcess::~GameSimProcess() {
  // A zero wait reaps a child that has already ended; -1 here means it still runs.
  if (pid_ > 0 && Wait(0.0) == -1) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (reader_.joinable()) reader_.join();
  if (out_ >= 0) close(out_);
}

bool GameSimProcess::WaitLine(const std::string& fragment, double seconds) {
  std::unique_lock lock(mutex_);
  // The wait also ends when the output closes, so the lines are searched again to tell a match
  // from an exit.
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    for (const auto& l : lines_)
      if (l.find(fragment) != std::string::npos) return true;
    return exited_;
  }) && [&] {
    for (const auto& l : lines_)
      if (l.find(fragment) != std::string::npos) return true;
    return false;
  }();
}

std::vector<std::string> GameSimProcess::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

int GameSimProcess::Wait(double seconds) {
  if (pid_ <= 0) return -1;
  // A child can be reaped only once, so later calls answer from the stored status.
  if (status_ != -1) return status_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // Death by a signal is reported as 128, whichever signal it was.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace orv::test
