// SPDX-License-Identifier: MIT
#include "client/net/OrvNetwork.h"

#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "client/core/Settings.h"
#include "client/net/ServerData.h"
#include "support/TestEngine.h"

namespace orv {
namespace {

using engine::LogLevel;
using Bytes = std::vector<uint8_t>;

struct Received {
  int main;
  int sub;
  Bytes payload;
  bool operator==(const Received&) const = default;
};

class OrvNetworkTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    net_ = OrvNetwork::instance();
    OrvNetwork::onCommand = [this](double main, double sub, Packet& p) {
      got_.push_back({static_cast<int>(main), static_cast<int>(sub), Bytes(p.GetData() ? p.GetData() : nullptr,
                                                                          p.GetData() ? p.GetData() + p.Length() : nullptr)});
    };
  }
  void TearDown() override {
    OrvNetwork::onCommand = nullptr;
    EngineTest::TearDown();
  }
  // Feeds scrambled bytes to the receive handler, as the receive thread does.
  void Feed(const Bytes& plain) {
    Bytes b = test::Scrambled(plain);
    net_->OnReceived(b.data(), static_cast<int32_t>(b.size()));
  }

  OrvNetwork* net_ = nullptr;
  std::vector<Received> got_;
};

TEST_F(OrvNetworkTest, InstanceIsOneComponentOnItsOwnObject) {
  EXPECT_EQ(OrvNetwork::instance(), net_);
  EXPECT_EQ(net_->gameObject()->name(), "OrvNetwork");
  EXPECT_EQ(net_->Status(), ENetStatus::None);
  EXPECT_FALSE(net_->SocketConnected());
}

TEST_F(OrvNetworkTest, FramesSplitAtEveryBytePositionYieldOneCommand) {
  const Bytes frame = test::ServerFrame(4, 2, {1, 2, 3, 4, 5});
  for (size_t cut = 1; cut < frame.size(); ++cut) {
    got_.clear();
    Feed(Bytes(frame.begin(), frame.begin() + static_cast<long>(cut)));
    OrvNetwork::PumpCommands();
    EXPECT_TRUE(got_.empty()) << cut;
    EXPECT_EQ(net_->ReceiveBufferLength(), static_cast<int32_t>(cut));
    Feed(Bytes(frame.begin() + static_cast<long>(cut), frame.end()));
    OrvNetwork::PumpCommands();
    ASSERT_EQ(got_.size(), 1u) << cut;
    EXPECT_EQ(got_[0], (Received{4, 2, {1, 2, 3, 4, 5}}));
    EXPECT_EQ(net_->ReceiveBufferLength(), 0) << cut;
  }
  EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(OrvNetworkTest, ManyFramesInOneChunkAndAFrameAndAHalf) {
  Bytes chunk;
  for (int i = 0; i < 50; ++i) {
    const auto f = test::ServerFrame(static_cast<uint8_t>(i), 9, Bytes(static_cast<size_t>(i), static_cast<uint8_t>(i)));
    chunk.insert(chunk.end(), f.begin(), f.end());
  }
  const auto tail = test::ServerFrame(7, 7, {1, 2, 3, 4});
  chunk.insert(chunk.end(), tail.begin(), tail.begin() + 5);
  Feed(chunk);
  EXPECT_EQ(OrvNetwork::PendingCommands(), 50u);
  EXPECT_EQ(net_->ReceiveBufferLength(), 5);  // the half frame, moved to the start
  OrvNetwork::PumpCommands();
  ASSERT_EQ(got_.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(got_[static_cast<size_t>(i)].main, i);
  Feed(Bytes(tail.begin() + 5, tail.end()));
  OrvNetwork::PumpCommands();
  EXPECT_EQ(got_.back(), (Received{7, 7, {1, 2, 3, 4}}));
}

Bytes Payload(int32_t n, uint8_t seed) {
  Bytes b(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(seed + i);
  return b;
}

Packet Fresh(const Bytes& payload) {
  Packet fresh;
  fresh.WriteBytes(payload, 0, static_cast<int32_t>(payload.size()));
  return fresh;
}

// The whole capacity, as reads bounded by it see it.
Bytes Storage(const Packet& p) { return p.GetData() ? Bytes(p.GetData(), p.GetData() + p.Capacity()) : Bytes{}; }

// A handed packet reads exactly as a packet written once with its payload,
// although its bytes lie among the other frames of the chunk: past the
// payload it reads zeros, not the next frame. Writing into it, or keeping it
// (moved or copied out), never touches the received bytes, and a kept packet
// still holds its own bytes after later chunks have reused the memory.
TEST_F(OrvNetworkTest, HandedPacketsReadAsFreshOnesAndKeptOnesKeepTheirBytes) {
  // The sub kind of each frame is the index of its payload size here.
  const int32_t sizes[] = {700, 256, 255, 100, 64, 63, 32, 31, 5, 4, 1};
  std::vector<Packet> kept;
  std::vector<Bytes> keptAs;
  int commands = 0;
  OrvNetwork::onCommand = [&](double main, double sub, Packet& p) {
    ++commands;
    const int32_t n = sizes[static_cast<size_t>(sub)];
    const Bytes payload = Payload(n, static_cast<uint8_t>(main));
    if (main < 16 && (n == 4 || n == 63 || n == 100)) {
      // The first round keeps three packets as they come, each its own way.
      Packet expected = Fresh(payload);
      if (n == 4) {
        kept.push_back(std::move(p));
      } else if (n == 63) {
        kept.push_back(p);
      } else {
        p.WriteByte(0xEE);
        expected.WriteByte(0xEE);
        kept.push_back(std::move(p));
      }
      keptAs.push_back(Storage(expected));
      if (n != 63) return;
    }
    const Packet fresh = Fresh(payload);
    EXPECT_EQ(p.ReadIndex(), 0);
    EXPECT_EQ(p.WriteIndex(), n);
    EXPECT_EQ(p.Capacity(), fresh.Capacity());
    EXPECT_EQ(p.ReadByte(), payload[0]);
    ASSERT_TRUE(p.Skip(n - 1));
    EXPECT_EQ(p.ReadInt32(), 0) << "past the payload of " << n;
    p.DecReadIdx(n + 4);
    EXPECT_EQ(p.ReadBytes(p.Capacity()), Storage(fresh)) << n;
    // Write over the whole capacity, where the next frame lies in the chunk.
    while (p.WriteIndex() < p.Capacity()) p.WriteByte(0xEE);
  };

  for (int round = 0; round < 5; ++round) {
    Bytes chunk;
    for (size_t i = 0; i < std::size(sizes); ++i) {
      const auto main = static_cast<uint8_t>(round * 16 + i + 1);
      const auto f = test::ServerFrame(main, static_cast<uint8_t>(i), Payload(sizes[i], main));
      chunk.insert(chunk.end(), f.begin(), f.end());
    }
    // In two pieces cut inside a frame: its payload comes from the half kept
    // in the receive buffer and the rest.
    const auto cut = static_cast<long>(chunk.size() / 2 + static_cast<size_t>(round));
    Feed(Bytes(chunk.begin(), chunk.begin() + cut));
    Feed(Bytes(chunk.begin() + cut, chunk.end()));
    OrvNetwork::PumpCommands();
  }
  EXPECT_EQ(commands, 5 * static_cast<int>(std::size(sizes)));
  ASSERT_EQ(kept.size(), 3u);
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].ReadIndex(), 0);
    EXPECT_EQ(Storage(kept[i]), keptAs[i]) << i;
  }
}

TEST_F(OrvNetworkTest, ShortAndOddLengthFields) {
  // Length 7: no payload; reads on it return their failure values.
  Feed(test::ServerFrame(2, 3, {}));
  bool checked = false;
  OrvNetwork::onCommand = [&](double, double, Packet& p) {
    EXPECT_EQ(p.Length(), 0);
    EXPECT_EQ(p.ReadInt32(), 0);
    checked = true;
  };
  OrvNetwork::PumpCommands();
  EXPECT_TRUE(checked);
  OrvNetwork::onCommand = [this](double m, double s, Packet& p) {
    got_.push_back({static_cast<int>(m), static_cast<int>(s), Bytes(p.GetData(), p.GetData() + p.Length())});
  };

  // Lengths below 7 are decoded with both kind bytes and no payload, once
  // the kind bytes have arrived.
  for (uint8_t length : {0, 3, 5, 6}) {
    got_.clear();
    Feed({0x24, 0x25, 0x5E, length, 0x00, 8});
    EXPECT_EQ(OrvNetwork::PendingCommands(), 0u) << int(length);
    Feed({1, 0x24, 0x25, 0x5E, 0x08, 0x00, 1, 2, 0xAA});
    OrvNetwork::PumpCommands();
    ASSERT_EQ(got_.size(), 2u) << int(length);
    EXPECT_EQ(got_[0], (Received{8, 1, {}}));
    EXPECT_EQ(got_[1], (Received{1, 2, {0xAA}}));
  }

  // A length larger than what arrived waits for the rest.
  got_.clear();
  Feed({0x24, 0x25, 0x5E, 0xFF, 0xFF, 1, 1, 0});
  EXPECT_EQ(OrvNetwork::PendingCommands(), 0u);
  EXPECT_EQ(net_->ReceiveBufferLength(), 8);
}

TEST_F(OrvNetworkTest, WrongMagicLogsEachDifferingByteAndDecodesAnyway) {
  Feed({0x24, 0x00, 0x00, 0x08, 0x00, 5, 6, 0x77});
  OrvNetwork::PumpCommands();
  EXPECT_EQ(log().Count(LogLevel::Error, "333333333333333333333333  Head Error!!"), 2);
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0], (Received{5, 6, {0x77}}));
}

TEST_F(OrvNetworkTest, PumpLogsHandlerFailuresAndGoesOn) {
  int calls = 0;
  OrvNetwork::onCommand = [&](double main, double, Packet&) {
    ++calls;
    if (main == 1) throw std::runtime_error("script error in handler");
  };
  Feed(test::ServerFrame(1, 0, {}));
  Feed(test::ServerFrame(2, 0, {}));
  runFrames(1);  // the component's Update runs the pump
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "script error in handler"));

  // Commands that arrive while no handler is set are dropped.
  OrvNetwork::onCommand = nullptr;
  Feed(test::ServerFrame(3, 0, {}));
  runFrames(1);
  EXPECT_EQ(OrvNetwork::PendingCommands(), 0u);
}

// A handler may set onCommand while it runs, even to nothing: the running
// one finishes (its closure outlives the call), and the next command of the
// same batch goes to whatever is set then.
TEST_F(OrvNetworkTest, AHandlerSetDuringTheDispatchTakesTheNextCommand) {
  std::vector<std::string> calls;
  const auto second = [&](double main, double, Packet&) { calls.push_back("second " + std::to_string(int(main))); };
  auto big = std::make_shared<std::string>("first");  // a capture the closure owns
  OrvNetwork::onCommand = [&, big, second](double main, double, Packet&) {
    OrvNetwork::onCommand = second;  // destroys the closure onCommand held, captures and all
    calls.push_back(*big + " " + std::to_string(int(main)));
  };
  big.reset();
  for (uint8_t main : {1, 2, 3}) Feed(test::ServerFrame(main, 0, {main}));
  OrvNetwork::PumpCommands();
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 2", "second 3"}));

  calls.clear();
  OrvNetwork::onCommand = [&](double main, double, Packet&) {
    calls.push_back("last " + std::to_string(int(main)));
    OrvNetwork::onCommand = nullptr;
  };
  for (uint8_t main : {4, 5}) Feed(test::ServerFrame(main, 0, {main}));
  OrvNetwork::PumpCommands();
  EXPECT_EQ(calls, (std::vector<std::string>{"last 4"}));
  EXPECT_FALSE(OrvNetwork::onCommand);
}

// The frames SendPacket puts on the wire, read back (un-scrambled) by a
// loopback server.
TEST_F(OrvNetworkTest, SendPacketLayoutsOverLoopback) {
  test::LoopbackServer server;
  OrvNetwork::Connect("127.0.0.1", server.port());
  ASSERT_TRUE(test::WaitFor([&] { return net_->Status() == ENetStatus::Connected; }, [&] { runFrames(1); }));
  runFrames(1);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "Socket Connected"));

  struct Case {
    uint8_t main, sub;
    bool withPacket;
    Bytes expected;
  } cases[] = {
      {2, 5, true, {0x24, 0x25, 0x5E, 0x0A, 0x00, 0x02, 0x05, 0xA, 0xB, 0xC}},
      {1, 5, true, {0x24, 0x25, 0x5E, 0x09, 0x00, 0x01, 0xA, 0xB, 0xC}},
      {3, 9, false, {0x24, 0x25, 0x5E, 0x06, 0x00, 0x03}},
      {4, 1, true, {0x24, 0x25, 0x5E, 0x0A, 0x00, 0x04, 0x01, 0xA, 0xB, 0xC}},
  };
  Bytes all;
  for (const auto& c : cases) {
    Packet p;
    p.WriteBytes(Bytes{0xA, 0xB, 0xC}, 0, 3);
    OrvNetwork::SendPacket(c.main, c.sub, c.withPacket ? &p : nullptr);
    if (c.withPacket) {
      EXPECT_EQ(p.Length(), 0);  // consumed
    }
    all.insert(all.end(), c.expected.begin(), c.expected.end());
  }
  ASSERT_TRUE(server.WaitReceived(all.size()));
  EXPECT_EQ(server.Received(), all);

  // The move command of the role code: two uint16 built in the shared scratch packet.
  Packet::sendPacket().Clear();
  Packet::sendPacket().AddUshort(300);
  Packet::sendPacket().AddUshort(10);
  OrvNetwork::SendPacket(4, 1, Packet::sendPacket());
  ASSERT_TRUE(server.WaitReceived(all.size() + 11));
  const Bytes r = server.Received();
  EXPECT_EQ(Bytes(r.end() - 11, r.end()), (Bytes{0x24, 0x25, 0x5E, 0x0B, 0x00, 4, 1, 0x2C, 0x01, 0x0A, 0x00}));

  // The largest frames that fit go out whole: length 65535 with 65528 payload
  // bytes, or 65529 for main kinds 1 and 3 (no sub kind byte).
  const size_t sentBefore = server.Received().size();
  for (const auto& [main, size] : {std::pair{2, 65528}, {3, 65529}}) {
    Packet largest;
    Bytes payload(static_cast<size_t>(size), 7);
    payload.back() = 9;
    largest.WriteBytes(payload, 0, size);
    OrvNetwork::SendPacket(static_cast<uint8_t>(main), 6, largest);
  }
  ASSERT_TRUE(server.WaitReceived(sentBefore + 2 * 65535));
  const Bytes wire = server.Received();
  ASSERT_EQ(wire.size(), sentBefore + 2 * 65535);
  const Bytes first(wire.begin() + static_cast<long>(sentBefore), wire.begin() + static_cast<long>(sentBefore) + 65535);
  const Bytes second(wire.begin() + static_cast<long>(sentBefore) + 65535, wire.end());
  EXPECT_EQ(Bytes(first.begin(), first.begin() + 8), (Bytes{0x24, 0x25, 0x5E, 0xFF, 0xFF, 2, 6, 7}));
  EXPECT_EQ(Bytes(second.begin(), second.begin() + 7), (Bytes{0x24, 0x25, 0x5E, 0xFF, 0xFF, 3, 7}));
  EXPECT_EQ(first.back(), 9);
  EXPECT_EQ(second.back(), 9);
  EXPECT_FALSE(log().Contains(LogLevel::Error, "SendPacket payload too large"));

  // A payload too large for the 16-bit length is refused, not sent torn.
  Packet big;
  big.WriteBytes(Bytes(65529, 1), 0, 65529);
  OrvNetwork::SendPacket(2, 2, big);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "SendPacket payload too large"));
  EXPECT_EQ(big.Length(), 65529);
}

TEST_F(OrvNetworkTest, SendingWhileNotConnectedDoesNothing) {
  Packet p;
  p.WriteByte(1);
  OrvNetwork::SendPacket(2, 2, p);
  runFrames(1);
  EXPECT_EQ(net_->Status(), ENetStatus::None);
  EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(OrvNetworkTest, ErrorClearsTheBuffersAndTheNextChunkStartsFresh) {
  Feed({0x24, 0x25, 0x5E, 0x0A, 0x00});  // half a frame
  ASSERT_EQ(net_->ReceiveBufferLength(), 5);
  int errors = 0;
  OrvNetwork::onSocketError = [&](int32_t code) {
    ++errors;
    EXPECT_EQ(code, 10061);
  };
  OrvNetwork::Connect("127.0.0.1", test::ClosedPort());
  ASSERT_TRUE(test::WaitFor([&] { return net_->Status() == ENetStatus::Error; }));
  runFrames(1);
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "Socket Error ConnectionRefused"));
  EXPECT_EQ(net_->ReceiveBufferLength(), 0);
  Feed(test::ServerFrame(6, 1, {9}));
  OrvNetwork::PumpCommands();
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0], (Received{6, 1, {9}}));
  OrvNetwork::onSocketError = nullptr;
}

TEST_F(OrvNetworkTest, PauseWithADeadConnectionResets) {
  test::LoopbackServer server;
  int disconnected = 0;
  OrvNetwork::onSocketDisconnected = [&] { ++disconnected; };
  OrvNetwork::Connect("127.0.0.1", server.port());
  ASSERT_TRUE(test::WaitFor([&] { return net_->Status() == ENetStatus::Connected; }, [&] { runFrames(1); }));
  engine().SetPaused(true);  // alive: nothing happens
  EXPECT_EQ(net_->Status(), ENetStatus::Connected);
  ASSERT_TRUE(server.WaitAccepted());
  server.CloseClient();
  ASSERT_TRUE(test::WaitFor([&] { return !net_->SocketConnected(); }));
  EXPECT_EQ(net_->Status(), ENetStatus::Connected);  // a closed peer changes no status
  engine().SetPaused(false);
  EXPECT_EQ(net_->Status(), ENetStatus::None);
  EXPECT_EQ(disconnected, 1);
  OrvNetwork::onSocketDisconnected = nullptr;
}

TEST(OrvNetworkSettings, XorByteComesFromTheSettings) {
  Settings::Set("net.commandXorByte", 0x33);
  EXPECT_EQ(OrvNetwork::COMMAND_XOR_BYTE(), 0x33);
}

TEST(OrvNetworkSettings, XorByteOutOfRangeFallsBackToTheDefault) {
  test::ScopedLogCapture capture;
  Settings::Set("net.commandXorByte", 300);
  EXPECT_EQ(OrvNetwork::COMMAND_XOR_BYTE(), OrvNetwork::kDefaultCommandXorByte);
  EXPECT_TRUE(capture.sink().Contains(LogLevel::Error, "net.commandXorByte"));
}

TEST(ServerDataTest, InitialValuesAndTheClockRecord) {
  EXPECT_EQ(ServerData::Project_Version(), 20);
  EXPECT_EQ(ServerData::ServerNo(), 0);
  ServerData::SetGameMonth(4);
  ServerData::SetGameYear(12);
  EXPECT_EQ(ServerData::GameDateTime().Month, 4);
  EXPECT_EQ(ServerData::GameYear(), 12);
}

}  // namespace
}  // namespace orv
