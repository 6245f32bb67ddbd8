// SPDX-License-Identifier: MIT
// Recycled command storage: a packet filled from the pool must be
// indistinguishable from a fresh one, whatever the block behind it held
// before, and a packet somebody kept must never be handed out again.
#include "client/net/PacketPool.h"

#include <gtest/gtest.h>

#include <set>

#include "NetTestSupport.h"
#include "client/net/OrvNetwork.h"
#include "client/net/Packet.h"
#include "support/TestEngine.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Payload(int32_t n, uint8_t seed) {
  Bytes b(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(seed + i);
  return b;
}

// The whole capacity, as reads bounded by it see it.
Bytes Storage(const Packet& p) { return p.GetData() ? Bytes(p.GetData(), p.GetData() + p.Capacity()) : Bytes{}; }

// Writes until the packet's capacity is all 0xEE and reads a bit of it.
void Dirty(Packet& p) {
  while (p.WriteIndex() < p.Capacity()) p.WriteByte(0xEE);
  p.ReadInt16();
}

void ExpectSameAsFresh(const Packet& pooled, const Bytes& payload) {
  Packet fresh;
  fresh.WriteBytes(payload, 0, static_cast<int32_t>(payload.size()));
  EXPECT_EQ(pooled.ReadIndex(), 0);
  EXPECT_EQ(pooled.WriteIndex(), fresh.WriteIndex());
  EXPECT_EQ(pooled.Capacity(), fresh.Capacity());
  EXPECT_EQ(Storage(pooled), Storage(fresh));
}

TEST(PacketPool, RecycledStorageFillsExactlyAsAFreshPacket) {
  // Across the growth steps and the block sizes (65..127 grow in place
  // inside their block); 769 and above is beyond the largest block and gets
  // exact storage. Up, then down, so that small payloads land in blocks
  // that held larger ones. The small sizes cover each width of the copy
  // (under 4, 4..7, 8..15, 16..31, 32..64 bytes) at both ends.
  const int32_t sizes[] = {1, 3, 4, 7, 8, 15, 16, 31, 32, 63, 64, 65, 70, 96, 127, 200, 255, 256, 700, 768, 769, 5000};
  std::vector<int32_t> order(std::begin(sizes), std::end(sizes));
  order.insert(order.end(), std::rbegin(sizes), std::rend(sizes));
  PacketPool pool;
  uint8_t seed = 0;
  for (const int32_t n : order) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    const Bytes payload = Payload(n, ++seed);
    Packet p;
    pool.Fill(p, payload.data(), n);
    ExpectSameAsFresh(p, payload);

    // Growth after the fill follows the rule as on a fresh packet, and the
    // room it gains reads as zeros even inside a block that held bytes.
    Packet fresh;
    fresh.WriteBytes(payload, 0, n);
    const Bytes more = Payload(fresh.Capacity() - n + 1, 0x55);
    fresh.WriteBytes(more, 0, static_cast<int32_t>(more.size()));
    p.WriteBytes(more, 0, static_cast<int32_t>(more.size()));
    EXPECT_EQ(p.Capacity(), fresh.Capacity());
    EXPECT_EQ(Storage(p), Storage(fresh));
    Dirty(p);
    pool.Recycle(p);

    Packet again;
    pool.Fill(again, payload.data(), n);
    ExpectSameAsFresh(again, payload);
    Dirty(again);
    pool.Recycle(again);
  }
  EXPECT_GT(pool.FreeBlocks(), 0u);

  Packet none;
  pool.Fill(none, nullptr, 0);
  EXPECT_EQ(none.GetData(), nullptr);
}

TEST(PacketPool, TakesBackOnlyItsBlockSizesAndOnlyUpToItsBound) {
  PacketPool pool;
  // Exact storage of a size the pool does not use stays with its packet.
  Packet odd;
  odd.WriteBytes(Payload(63, 1), 0, 63);  // capacity 95
  EXPECT_FALSE(pool.Recycle(odd));
  EXPECT_EQ(odd.Capacity(), 95);
  EXPECT_EQ(odd.WriteIndex(), 63);
  Packet empty;
  EXPECT_FALSE(pool.Recycle(empty));

  // A taken packet is left as a new one.
  Packet p;
  const Bytes b = Payload(10, 3);
  pool.Fill(p, b.data(), 10);
  EXPECT_TRUE(pool.Recycle(p));
  EXPECT_EQ(p.GetData(), nullptr);
  EXPECT_EQ(p.Capacity(), 0);
  EXPECT_EQ(p.WriteIndex(), 0);
  EXPECT_EQ(p.ReadIndex(), 0);
  EXPECT_EQ(pool.FreeBlocks(), 1u);

  // The bound: one more block of a size than it may hold is refused.
  const size_t max = PacketPool::MaxFreeBlocks(64);
  std::vector<Packet> many(max + 1);
  for (auto& q : many) pool.Fill(q, b.data(), 10);
  EXPECT_EQ(pool.FreeBlocks(), 0u);
  size_t taken = 0;
  for (auto& q : many) taken += pool.Recycle(q);
  EXPECT_EQ(taken, max);
  EXPECT_EQ(pool.FreeBlocks(), max);
  EXPECT_NE(many.back().GetData(), nullptr);
}

class CommandRecyclingTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    net_ = OrvNetwork::instance();
  }
  void TearDown() override {
    OrvNetwork::onCommand = nullptr;
    EngineTest::TearDown();
  }
  void Feed(const Bytes& plain) {
    Bytes b = test::Scrambled(plain);
    net_->OnReceived(b.data(), static_cast<int32_t>(b.size()));
  }
  OrvNetwork* net_ = nullptr;
};

TEST_F(CommandRecyclingTest, AKeptPacketIsNeverReusedAndAReusedOneStartsClean) {
  // The sub kind of each frame is the index of its payload size here.
  const int32_t sizes[] = {700, 256, 255, 100, 64, 63, 32, 31, 5, 4};
  Packet kept;
  const uint8_t* keptStorage = nullptr;
  std::set<const uint8_t*> dirtied;
  int reusedDirty = 0, commands = 0;
  OrvNetwork::onCommand = [&](double main, double sub, Packet& p) {
    ++commands;
    const int32_t n = sizes[static_cast<size_t>(sub)];
    const Bytes payload = Payload(n, static_cast<uint8_t>(main));
    ASSERT_NE(p.GetData(), keptStorage);
    if (dirtied.count(p.GetData())) ++reusedDirty;
    ExpectSameAsFresh(p, payload);
    if (!keptStorage && main == 10) {  // the 4-byte payload of the first round
      kept = std::move(p);  // the handler keeps this one
      keptStorage = kept.GetData();
      return;
    }
    // Leave the storage as a script might: read and written over (and
    // grown in place where the block has room).
    Dirty(p);
    p.WriteByte(0xEE);
    dirtied.insert(p.GetData());
  };

  for (int round = 0; round < 4; ++round) {
    Bytes chunk;
    for (size_t i = 0; i < std::size(sizes); ++i) {
      const auto main = static_cast<uint8_t>(round * 16 + i + 1);
      const auto f = test::ServerFrame(main, static_cast<uint8_t>(i), Payload(sizes[i], main));
      chunk.insert(chunk.end(), f.begin(), f.end());
    }
    Feed(chunk);
    OrvNetwork::PumpCommands();
  }
  EXPECT_EQ(commands, 4 * static_cast<int>(std::size(sizes)));
  EXPECT_GT(reusedDirty, 0);  // the rounds after the first did run on recycled storage
  ASSERT_NE(keptStorage, nullptr);
  EXPECT_EQ(kept.GetData(), keptStorage);
  EXPECT_EQ(Storage(kept), Storage([] {
              Packet fresh;
              fresh.WriteBytes(Payload(4, 10), 0, 4);
              return fresh;
            }()));
}

}  // namespace
}  // namespace orv
