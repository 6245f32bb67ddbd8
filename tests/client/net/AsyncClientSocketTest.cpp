// SPDX-License-Identifier: MIT
#include "client/net/AsyncClientSocket.h"

#include <gtest/gtest.h>

#include <thread>

#include "NetTestSupport.h"
#include "client/net/SocketError.h"
#include "client/net/SocketException.h"
#include "support/TestEngine.h"

namespace orv {
namespace {

using engine::LogLevel;

// Counts every notification and notes the thread it came on.
struct Recorder {
  // The lambdas hold a pointer to this Recorder, so it has to stay at the address it was built at
  // for as long as the socket can raise events. The mutex member already makes it non-copyable.
  explicit Recorder(AsyncClientSocket& s) {
    s.OnConnected.Add([this](AsyncClientSocket&) { note(connected); });
    s.OnDisconnected.Add([this](AsyncClientSocket&) { note(disconnected); });
    s.OnError.Add([this](AsyncClientSocket&, int32_t code) {
      note(errors);
      lastError = code;
    });
    // Pumps are counted outside note(), so this event has no say in offMain.
    s.CommandHandler.Add([this](AsyncClientSocket&) { ++pumps; });
    // This handler runs on the receive thread, so it takes the mutex instead of calling note(),
    // whose thread check it would fail.
    s.OnReceived.Add([this](AsyncClientSocket&, uint8_t*, int32_t size) {
      std::lock_guard lock(mutex);
      chunks.push_back(size);
      receiveThread = std::this_thread::get_id();
    });
  }
  // The counters are plain ints without a lock, which holds only while these events come on the
  // test's own thread; offMain records any that do not.
  void note(int& counter) {
    ++counter;
    if (std::this_thread::get_id() != mainThread) offMain = true;
  }
  // Returns a copy made under the lock, so a test can loop over it while the receive thread goes
  // on appending.
  std::vector<int32_t> Chunks() {
    std::lock_guard lock(mutex);
    return chunks;
  }
  // Set during construction, so whichever thread builds the Recorder counts as the main one.
  std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id receiveThread;
  int connected = 0, disconnected = 0, errors = 0, pumps = 0;
  int32_t lastError = 0;
  bool offMain = false;
  std::mutex mutex;
  std::vector<int32_t> chunks;
};

TEST(AsyncClientSocket, RefusedConnectionEndsInErrorReportedOnceAtTheNextUpdate) {
  test::ScopedLogCapture capture;
  AsyncClientSocket s;
  Recorder r(s);
  s.Connect("127.0.0.1", test::ClosedPort());
  // Checks lastStatus because currentStatus may already have moved on to Error by now.
  EXPECT_EQ(s.lastStatus(), ENetStatus::Connecting);
  // No Update runs during this wait: the status reaches Error by itself, while the event stays
  // pending until Update delivers it.
  ASSERT_TRUE(test::WaitFor([&] { return s.currentStatus() == ENetStatus::Error; }));
  EXPECT_EQ(r.errors, 0);  // nothing before Update
  EXPECT_EQ(s.errorCode(), 10061);
  s.Update();
  // The second Update must not repeat the error, yet it still raises CommandHandler, hence one
  // error against two pumps.
  s.Update();
  EXPECT_EQ(r.errors, 1);
  EXPECT_EQ(r.lastError, static_cast<int32_t>(SocketError::ConnectionRefused));
  EXPECT_EQ(r.pumps, 2);
  EXPECT_FALSE(r.offMain);
  EXPECT_FALSE(s.SocketConnected());
  EXPECT_TRUE(capture.sink().Contains(LogLevel::Warning, "Connect"));
  EXPECT_TRUE(capture.sink().Contains(LogLevel::Error, "ConnectCallback SocketException : "));
  // Connect is ignored until Disconnect brings the status back to None.
  s.Connect("127.0.0.1", test::ClosedPort());
  // A Connect that was not ignored would have left the status at Connecting.
  EXPECT_EQ(s.currentStatus(), ENetStatus::Error);
  s.Disconnect();
  EXPECT_EQ(s.currentStatus(), ENetStatus::None);
  // Disconnect also clears the stored 10061 back to -1.
  EXPECT_EQ(s.errorCode(), -1);
}

TEST(AsyncClientSocket, DisconnectRaisesOnDisconnectedOnlyForASocketThatExisted) {
  AsyncClientSocket never;
  Recorder rn(never);
  never.Disconnect();
  EXPECT_EQ(rn.disconnected, 0);

  test::LoopbackServer server;
  AsyncClientSocket s;
  Recorder r(s);
  s.Connect("127.0.0.1", server.port());
  s.Connect("127.0.0.1", server.port());  // ignored while Connecting or Connected
  ASSERT_TRUE(test::WaitFor([&] { return s.currentStatus() == ENetStatus::Connected; }));
  s.Update();
  EXPECT_EQ(r.connected, 1);
  EXPECT_TRUE(s.SocketConnected());
  s.Disconnect();
  // The second call finds no socket left, so the count stays at 1 even after the Update that
  // follows.
  s.Disconnect();
  s.Update();
  EXPECT_EQ(r.disconnected, 1);
  EXPECT_EQ(s.currentStatus(), ENetStatus::None);
  EXPECT_EQ(s.lastStatus(), ENetStatus::None);
  EXPECT_FALSE(r.offMain);
}

TEST(AsyncClientSocket, ClosedPeerTurnsSocketConnectedFalseAndKeepsTheStatus) {
  test::LoopbackServer server;
  AsyncClientSocket s;
  Recorder r(s);
  s.Connect("127.0.0.1", server.port());
  ASSERT_TRUE(test::WaitFor([&] { return s.currentStatus() == ENetStatus::Connected; }));
  // The client can see Connected before the server has accepted, because the system completes the
  // handshake for a listening socket. CloseClient needs the accepted connection.
  ASSERT_TRUE(server.WaitAccepted());
  server.CloseClient();
  ASSERT_TRUE(test::WaitFor([&] { return !s.SocketConnected(); }));
  s.Update();
  // A peer that closes is no error and no disconnect here: the status stays Connected and no event
  // comes, so callers have to ask SocketConnected.
  EXPECT_EQ(s.currentStatus(), ENetStatus::Connected);
  EXPECT_EQ(r.errors, 0);
  EXPECT_EQ(r.disconnected, 0);
}

TEST(AsyncClientSocket, ChunksArriveOnTheReceiveThreadAtMostOneBufferEach) {
  test::LoopbackServer server;
  AsyncClientSocket s;
  Recorder r(s);
  s.Connect("127.0.0.1", server.port());
  ASSERT_TRUE(test::WaitFor([&] { return s.currentStatus() == ENetStatus::Connected; }));
  ASSERT_TRUE(server.WaitAccepted());
  server.Send(std::vector<uint8_t>(1000, 1));
  ASSERT_TRUE(test::WaitFor([&] { return !r.Chunks().empty(); }));
  EXPECT_EQ(r.Chunks(), std::vector<int32_t>{1000});
  EXPECT_NE(r.receiveThread, r.mainThread);

  // 300 kB: no chunk larger than the receive buffer, nothing lost.
  server.Send(std::vector<uint8_t>(300000, 2));
  ASSERT_TRUE(test::WaitFor([&] {
    int64_t total = 0;
    for (auto c : r.Chunks()) total += c;
    // Chunks accumulate over the whole test, so the total is the first 1000 bytes plus these
    // 300000.
    return total == 301000;
  }));
  for (auto c : r.Chunks()) EXPECT_LE(c, AsyncClientSocket::ReceiveBufferSize);
}

TEST(AsyncClientSocket, SendWhileNotConnectedAndUnknownHosts) {
  test::ScopedLogCapture capture;
  AsyncClientSocket s;
  const uint8_t bytes[] = {1, 2, 3};
  // Before any Connect, a send is dropped quietly: no status change and no line at Error level.
  s.Send(bytes, 3, 0, 3);
  EXPECT_EQ(s.currentStatus(), ENetStatus::None);
  EXPECT_EQ(capture.sink().Count(LogLevel::Error), 0);
  // The .invalid domain is reserved and never resolves. An unknown host throws straight out of
  // Connect and leaves the status at None, unlike a refused port, which shows up later as an Error
  // status.
  EXPECT_THROW(s.Connect("no-such-host.invalid", 1), SocketException);
  EXPECT_EQ(s.currentStatus(), ENetStatus::None);
}

TEST(AsyncClientSocket, ErrorCodesUseTheWindowsSocketsNumbering) {
  struct Case {
    int err;
    int32_t code;
    const char* name;
  } cases[] = {
      {ECONNREFUSED, 10061, "ConnectionRefused"}, {ETIMEDOUT, 10060, "TimedOut"},
      {ECONNRESET, 10054, "ConnectionReset"},     {EHOSTUNREACH, 10065, "HostUnreachable"},
      {ENETUNREACH, 10051, "NetworkUnreachable"}, {ECONNABORTED, 10053, "ConnectionAborted"},
      {EPIPE, 10058, "Shutdown"},                 {ENOTCONN, 10057, "NotConnected"},
      {EADDRINUSE, 10048, "AddressAlreadyInUse"}, {EAGAIN, 10035, "WouldBlock"},
  };
  for (const auto& c : cases) {
    // The errno value is wrapped in the system category, mapped to its Windows number, and that
    // number is then mapped to a name.
    EXPECT_EQ(ToSocketErrorCode({c.err, std::system_category()}), c.code) << c.name;
    EXPECT_EQ(SocketErrorName(c.code), c.name);
  }
  EXPECT_EQ(ToSocketErrorCode({}), 0);
  // Resolver errors are not errno values, so they need a mapping of their own. End of file has no
  // number and gives -1, which is named with the general "SocketError".
  EXPECT_EQ(ToSocketErrorCode(asio::error::host_not_found), 11001);
  EXPECT_EQ(ToSocketErrorCode(asio::error::eof), -1);
  EXPECT_EQ(SocketErrorName(-1), "SocketError");
  // A number without a name is returned as its digits.
  EXPECT_EQ(SocketErrorName(12345), "12345");
}

}  // namespace
}  // namespace orv
