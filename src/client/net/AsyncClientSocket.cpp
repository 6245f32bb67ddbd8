// SPDX-License-Identifier: MIT
// Threads: Connect starts one io_context thread per connection; the connect
// completion and the receive loop run there and nowhere else. Disconnect
// stops that context and joins its thread before it closes the socket, so no
// completion can run against a closed socket or a destroyed client, and
// pending completions are dropped with the context, never invoked.
//
// Send and SocketConnected use the native descriptor directly (send, poll and
// ioctl are plain system calls, safe next to the reactor's pending read); only
// the io thread starts Asio operations on the socket after connect.
#include "client/net/AsyncClientSocket.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <asio.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "client/net/SocketError.h"
#include "client/net/SocketException.h"
#include "engine/core/Log.h"

namespace orv {

using engine::Log;

// Runs a TCP connection whose state is kept twice: the current status, written wherever something
// happens, and the last status, which trails it and raises the notifications. Connect starts the
// io thread, whose completions call SetCurrentStatus or Fail; Update then copies the current
// status into the last one, and SetLastStatus calls the matching handlers. Received data skips
// this route and goes from StartReceive straight to OnReceived. Disconnect moves both statuses
// itself, so its notification does not wait for an Update.
const char* ToString(ENetStatus status) {
  switch (status) {
    case ENetStatus::None: return "None";
    case ENetStatus::Connecting: return "Connecting";
    case ENetStatus::Connected: return "Connected";
    case ENetStatus::CanLogin: return "CanLogin";
    case ENetStatus::Disconnecting: return "Disconnecting";
    case ENetStatus::Disconnected: return "Disconnected";
    case ENetStatus::Error: return "Error";
  }
  return "?";
}

struct AsyncClientSocket::Connection {
  // The context is declared before the socket because the socket refers to it: members are
  // destroyed in reverse order, so the socket goes first.
  asio::io_context context{1};
  asio::ip::tcp::socket socket{context};
  std::thread thread;

  // Stopping lets a handler that is already running finish, then makes run() return, so the join
  // waits for at most that handler. The thread is not joinable if starting it failed. A thread
  // still joinable when destroyed would terminate the program.
  void Join() {
    context.stop();
    if (thread.joinable()) thread.join();
  }
};

namespace {

// Call this directly after the failed system call, since logging or another call may overwrite
// errno.
std::error_code LastErrno() { return {errno, std::system_category()}; }

// The receive loop's failures go to the console, not to the engine log.
void Console(const std::string& text) {
  std::fprintf(stdout, "%s\n", text.c_str());
  std::fflush(stdout);
}

}  // namespace

AsyncClientSocket::AsyncClientSocket() : receiveBuffer_(std::make_unique<uint8_t[]>(ReceiveBufferSize)) {
  // With no socket yet, Disconnect takes its short branch; both statuses are already None, so no
  // handler is called.
  errorCode_ = -1;
  Disconnect();
}

AsyncClientSocket::~AsyncClientSocket() {
  try {
    // A destructor is noexcept by default, so an exception leaving a handler here would end the
    // program if it were not caught.
    Disconnect();
  } catch (const std::exception& e) {
    Log::Exception(e);  // a disconnect handler failed while we were going away
  }
}

ENetStatus AsyncClientSocket::currentStatus() const {
  std::lock_guard lock(currentStatusLock_);
  return mCurrentStatus_;
}

ENetStatus AsyncClientSocket::lastStatus() const {
  std::lock_guard lock(lastStatusLock_);
  return mLastStatus_;
}

void AsyncClientSocket::SetCurrentStatus(ENetStatus status) {
  std::lock_guard lock(currentStatusLock_);
  if (status == mCurrentStatus_) return;
  // A failure reported when there is no connection is dropped, so an idle client stays at None and
  // can still Connect.
  if (status == ENetStatus::Error && mCurrentStatus_ == ENetStatus::None) return;
  mCurrentStatus_ = status;
}

void AsyncClientSocket::SetLastStatus(ENetStatus status) {
  std::lock_guard lock(lastStatusLock_);
  if (status == mLastStatus_) return;
  // Stored before the handlers run, so a handler that calls Disconnect moves on from the new
  // status. The switch uses the parameter, which such a nested call does not change.
  mLastStatus_ = status;
  switch (status) {
    case ENetStatus::Error: OnError.Invoke(*this, errorCode_.load()); break;
    case ENetStatus::Disconnected: OnDisconnected.Invoke(*this); break;
    case ENetStatus::Connected: OnConnected.Invoke(*this); break;
    default: break;
  }
}

void AsyncClientSocket::Fail(int32_t code) {
  // Code 0 means no error and changes neither the code nor the status.
  if (code == 0) return;
  errorCode_ = code;
  SetCurrentStatus(ENetStatus::Error);
}

void AsyncClientSocket::Update() {
  // Only the status at this moment is seen: if Connected turns into Error between two calls,
  // OnError is raised and OnConnected is not.
  SetLastStatus(currentStatus());
  CommandHandler.Invoke(*this);
}

void AsyncClientSocket::Connect(const std::string& host, int32_t port) {
  if (currentStatus() != ENetStatus::None) return;
  Log::Warning("Connect");

  // A local pointer owns the connection until the name is resolved, so a throw below destroys it
  // and leaves socket_ and the status as they were.
  auto c = std::make_unique<Connection>();
  asio::ip::tcp::endpoint endpoint;
  {
    std::error_code ec;
    asio::ip::tcp::resolver resolver(c->context);
    auto results = resolver.resolve(host, std::to_string(port), ec);
    if (ec) throw SocketException(ToSocketErrorCode(ec), ec.message());
    if (results.empty())
      throw SocketException(static_cast<int32_t>(SocketError::HostNotFound), "No such host is known");
    // Only the first resolved address is tried; there is no fallback to the others.
    endpoint = results.begin()->endpoint();
  }
  {
    std::error_code ec;
    c->socket.open(endpoint.protocol(), ec);
    // Not fatal, because async_connect opens a closed socket itself and reports a failure through
    // its completion.
    if (ec) Log::Warning("Init Exception : " + ec.message());
  }

  errorCode_ = -1;
  // Set before the thread exists, otherwise a fast completion could write Connected first and have
  // it overwritten by Connecting.
  SetCurrentStatus(ENetStatus::Connecting);
  SetLastStatus(ENetStatus::Connecting);

  Connection* raw = c.get();
  socket_ = std::move(c);
  try {
    // Queued before the thread starts: run() returns at once when the context has no work.
    raw->socket.async_connect(endpoint, [this, raw](const std::error_code& ec) { ConnectCompleted(raw, ec); });
    raw->thread = std::thread([raw] {
      try {
        raw->context.run();
      } catch (const std::exception& e) {
        Console(e.what());
      }
    });
  } catch (const std::system_error& e) {
    Log::Error(std::string("Connect SocketException : ") + e.what());
    Fail(ToSocketErrorCode(e.code()));
  } catch (const std::exception& e) {
    Log::Error(std::string("Connect Exception : ") + e.what());
    errorCode_ = -1;
    SetCurrentStatus(ENetStatus::Error);
  }
}

void AsyncClientSocket::ConnectCompleted(Connection* c, const std::error_code& error) {
  if (error) {
    Log::Error("ConnectCallback SocketException : " + error.message());
    Fail(ToSocketErrorCode(error));
    return;
  }
  try {
    errorCode_ = -1;
    // Set before the status, so an OnConnected handler that sends at once is not turned away by
    // the check in Send.
    connected_ = true;
    SetCurrentStatus(ENetStatus::Connected);
    StartReceive(c);
  } catch (const std::exception& e) {
    Log::Error(std::string("ConnectCallback Exception : ") + e.what());
    errorCode_ = -1;
    SetCurrentStatus(ENetStatus::Error);
  }
}

void AsyncClientSocket::StartReceive(Connection* c) {
  c->socket.async_read_some(
      asio::buffer(receiveBuffer_.get(), ReceiveBufferSize), [this, c](const std::error_code& ec, size_t count) {
        // Neither connected_ nor the status changes here; the loop just queues no further read,
        // and run() ends for lack of work.
        if (ec == asio::error::eof || (!ec && count == 0)) return;  // the peer closed: end silently
        if (ec) {
          if (ec != asio::error::operation_aborted) {
            connected_ = false;
            Console("Receive SocketException : " + ec.message() + " (" + SocketErrorName(ToSocketErrorCode(ec)) + ")");
          }
          return;
        }
        try {
          // The buffer is reused by the next read, so handlers must finish with the bytes or copy
          // them before they return. A handler that throws ends the loop.
          OnReceived.Invoke(*this, receiveBuffer_.get(), static_cast<int32_t>(count));
        } catch (const std::exception& e) {
          Console(std::string("Receive Exception : ") + e.what());
          return;
        }
        // The next read is queued only after the handlers return, so there is one read at a time
        // and chunks arrive in order.
        StartReceive(c);
      });
}

void AsyncClientSocket::Send(const uint8_t* data, int32_t dataSize, int32_t index, int32_t count) {
  if (!socket_ || !connected_) return;
  // The sum is formed in 64 bits so that it cannot overflow. With dataSize 25, index 10 and count
  // 20 give 30 and are refused.
  if (!data || index < 0 || count < 0 || int64_t{index} + count > dataSize) {
    Log::Error("Send Exception : the range lies outside the data");
    errorCode_ = -1;
    SetCurrentStatus(ENetStatus::Error);
    return;
  }
  const int fd = socket_->socket.native_handle();
  const uint8_t* p = data + index;
  size_t left = static_cast<size_t>(count);
  while (left > 0) {
    // send may take only part of the data: if it accepts 600 of 1000 bytes, the loop goes on with
    // the remaining 400. MSG_NOSIGNAL makes a broken connection return an error instead of raising
    // SIGPIPE.
    const ssize_t n = ::send(fd, p, left, MSG_NOSIGNAL);
    if (n >= 0) {
      p += n;
      left -= static_cast<size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Asio keeps the descriptor non-blocking: wait for room, as a blocking send would.
      pollfd pfd{fd, POLLOUT, 0};
      // No timeout, so the caller blocks until there is room. poll also returns when the socket
      // has failed, and the next send then reports the error.
      if (::poll(&pfd, 1, -1) >= 0 || errno == EINTR) continue;
    }
    const auto ec = LastErrno();
    Log::Error("Send SocketException : " + ec.message());
    connected_ = false;
    Fail(ToSocketErrorCode(ec));
    return;
  }
}

bool AsyncClientSocket::SocketConnected() const {
  if (!socket_ || !socket_->socket.is_open()) return false;
  const int fd = socket_->socket.native_handle();
  pollfd pfd{fd, POLLIN, 0};
  const int r = ::poll(&pfd, 1, 0);
  if (r <= 0) return r == 0;  // nothing to read: connected
  int available = 0;
  // Readable with zero bytes waiting is how a closed peer shows itself, so the byte count decides
  // between data and end of stream.
  if (::ioctl(fd, FIONREAD, &available) != 0) return false;
  return available > 0;
}

void AsyncClientSocket::Disconnect() {
  if (!socket_) {
    errorCode_ = -1;
    SetCurrentStatus(ENetStatus::None);
    SetLastStatus(ENetStatus::None);
    return;
  }
  if (connected_) {
    if (::shutdown(socket_->socket.native_handle(), SHUT_RDWR) != 0) {
      const auto ec = LastErrno();
      Log::Error("Socket Shutdown SocketException" + ec.message());
      // This Error is short-lived: Disconnected replaces it below before SetLastStatus runs.
      Fail(ToSocketErrorCode(ec));
    }
  }
  // The io thread must be gone before the close and the reset, since its completions use this
  // connection through a raw pointer.
  socket_->Join();
  {
    std::error_code ec;
    socket_->socket.close(ec);
    if (ec) {
      Log::Error("Socket Close SocketException" + ec.message());
      Fail(ToSocketErrorCode(ec));
    }
  }
  // Cleared before the notifications, so a handler that calls Disconnect again takes the short
  // branch at the top.
  socket_.reset();
  connected_ = false;
  errorCode_ = -1;
  SetCurrentStatus(ENetStatus::Disconnected);
  // Disconnected has to pass through here before None is set, or OnDisconnected would not be
  // raised. While its handlers run the status is not None yet, so a plain Connect from one of them
  // is ignored.
  SetLastStatus(ENetStatus::Disconnected);
  errorCode_ = -1;
  SetCurrentStatus(ENetStatus::None);
  SetLastStatus(ENetStatus::None);
}

}  // namespace orv
