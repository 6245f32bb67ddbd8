// SPDX-License-Identifier: MIT
// The TCP client of the game-server connection.
//
// Connect and receive run on a background thread of our own (one Asio
// io_context per connection, run by one thread); every received chunk goes to
// the OnReceived handlers on that thread. The main thread samples the status
// once per frame in Update, which turns status changes into OnConnected,
// OnDisconnected and OnError notifications and then invokes CommandHandler.
//
// Status values: mCurrentStatus (set from any thread, under currentStatusLock)
// and mLastStatus (the status as the main thread last saw it, under
// lastStatusLock, which stays held while the notifications run; it is
// re-entrant so a notification handler may call Disconnect). errorCode is
// written before the status that announces it. Error codes are in the Windows
// Sockets numbering (SocketError.h), -1 for none.
//
// The peer closing the connection changes no status: SocketConnected turns
// false, and the owner polls it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "client/net/HandlerList.h"

namespace orv {

enum class ENetStatus : uint8_t {
  None = 0,
  Connecting = 1,
  Connected = 2,
  CanLogin = 3,
  Disconnecting = 4,
  Disconnected = 5,
  Error = 6,
};

const char* ToString(ENetStatus status);

class AsyncClientSocket {
 public:
  // Size of the receive buffer and of every receive request, in bytes.
  static constexpr int32_t ReceiveBufferSize = 102400;

  using AsyncSocketNotify = void(AsyncClientSocket& sender);
  // data: the first `size` bytes are the chunk; handlers may change them in place.
  using AsyncSocketReadHandler = void(AsyncClientSocket& sender, uint8_t* data, int32_t size);
  using AsyncSocketErrorHandler = void(AsyncClientSocket& sender, int32_t errorCode);
  using AsyncSocketCommandHandler = void(AsyncClientSocket& sender);

  AsyncClientSocket();
  ~AsyncClientSocket();
  AsyncClientSocket(const AsyncClientSocket&) = delete;
  AsyncClientSocket& operator=(const AsyncClientSocket&) = delete;

  // Starts an asynchronous connect; ignored unless the status is None. The
  // host is resolved here, on the calling thread: a name that does not
  // resolve throws SocketException and leaves the status at None.
  void Connect(const std::string& host, int32_t port);
  // Closes the socket and walks the statuses through Disconnected to None
  // (OnDisconnected on the calling thread when the last status was not
  // Disconnected). Returns once the background thread has ended.
  void Disconnect();
  // Sends data[index .. index + count) in one blocking call; nothing when not
  // connected. dataSize bounds the range.
  void Send(const uint8_t* data, int32_t dataSize, int32_t index, int32_t count);
  // Main thread, once per frame.
  void Update();

  // True when a socket exists and a zero-time readability poll reports
  // nothing to read, or bytes are available. A closed peer reads as false.
  bool SocketConnected() const;

  ENetStatus currentStatus() const;
  ENetStatus lastStatus() const;
  int32_t errorCode() const { return errorCode_.load(); }

  HandlerList<AsyncSocketNotify> OnConnected;
  HandlerList<AsyncSocketNotify> OnDisconnected;
  HandlerList<AsyncSocketReadHandler> OnReceived;
  HandlerList<AsyncSocketErrorHandler> OnError;
  HandlerList<AsyncSocketCommandHandler> CommandHandler;

 private:
  struct Connection;
  void SetCurrentStatus(ENetStatus status);
  void SetLastStatus(ENetStatus status);
  // Records a failure: the code (when not 0) and the Error status.
  void Fail(int32_t code);
  void ConnectCompleted(Connection* c, const std::error_code& error);
  void StartReceive(Connection* c);

  std::unique_ptr<Connection> socket_;  // absent while not connected
  std::unique_ptr<uint8_t[]> receiveBuffer_;
  mutable std::mutex currentStatusLock_;
  ENetStatus mCurrentStatus_ = ENetStatus::None;
  mutable std::recursive_mutex lastStatusLock_;
  ENetStatus mLastStatus_ = ENetStatus::None;
  std::atomic<int32_t> errorCode_{-1};
  std::atomic<bool> connected_{false};  // the socket's own connected state
};

}  // namespace orv
