// SPDX-License-Identifier: MIT
#include "client/net/PacketPool.h"

#include <cstring>
#include <type_traits>

#include "client/net/Packet.h"

namespace orv {

namespace {

// memcpy(out, in, n), with the sizes commands have (up to 64 bytes) done as
// two fixed-size copies that overlap in the middle: no call, no loop, and
// neither reads nor writes outside the n bytes.
inline void CopySmall(uint8_t* out, const uint8_t* in, int32_t n) {
  const auto two = [&](auto width) {
    constexpr size_t w = decltype(width)::value;
    uint8_t head[w], tail[w];
    std::memcpy(head, in, w);
    std::memcpy(tail, in + n - w, w);
    std::memcpy(out, head, w);
    std::memcpy(out + n - w, tail, w);
  };
  if (n >= 32 && n <= 64) two(std::integral_constant<size_t, 32>{});
  else if (n >= 16 && n < 32) two(std::integral_constant<size_t, 16>{});
  else if (n >= 8 && n < 16) two(std::integral_constant<size_t, 8>{});
  else if (n >= 4 && n < 8) two(std::integral_constant<size_t, 4>{});
  else std::memcpy(out, in, static_cast<size_t>(n));
}

}  // namespace

inline int PacketPool::SizeFor(int32_t bytes) {
  if (bytes <= 0 || bytes > kLargestBlock) return -1;
  // (bytes - 1) / 64: 0 -> 64, 1 -> 128, 2..3 -> 256, 4..7 -> 512, 8..15 -> 1024.
  static constexpr int8_t kBySixtyFour[16] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
  return kBySixtyFour[(bytes - 1) / kSmallestBlock];
}

inline int PacketPool::SizeOf(int32_t blockBytes) {
  if (blockBytes < kSmallestBlock || blockBytes > kLargestBlock || (blockBytes & (blockBytes - 1)) != 0) return -1;
  return SizeFor(blockBytes);
}

void PacketPool::Fill(Packet& packet, const uint8_t* bytes, int32_t n) {
  if (n <= 0 || !bytes) return;
  const int32_t capacity = Packet::GrownCapacity(n);  // what a fresh packet grows to
  const int size = SizeFor(capacity);
  if (packet.data_ || size < 0) {
    packet.WriteBytes(bytes, n, 0, n);
    return;
  }
  const int32_t block = kSmallestBlock << size;
  auto& list = free_[static_cast<size_t>(size)];
  std::unique_ptr<uint8_t[]> storage;
  if (!list.empty()) {
    storage = std::move(list.back());
    list.pop_back();
  } else {
    storage = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(block));
  }
  // Zeros from n to the capacity, then the payload before them. Payloads
  // under 64 bytes, nearly every command, have exactly 32 bytes of room
  // after them (the growth rule): two fixed 16-byte stores, no call.
  uint8_t* const out = storage.get();
  if (capacity - n == 32)
    std::memset(out + n, 0, 32);
  else
    std::memset(out + n, 0, static_cast<size_t>(capacity - n));
  CopySmall(out, bytes, n);
  packet.data_ = std::move(storage);
  packet.capacity_ = capacity;
  packet.storage_ = block;
  packet.readIndex_ = 0;
  packet.writeIndex_ = n;
}

bool PacketPool::Recycle(Packet& packet) {
  if (!packet.data_) return false;
  const int size = SizeOf(packet.storage_);
  if (size < 0) return false;
  auto& list = free_[static_cast<size_t>(size)];
  if (list.size() >= (kBytesPerSize / kSmallestBlock) >> size) return false;  // MaxFreeBlocks, without a division
  list.push_back(std::move(packet.data_));
  packet.capacity_ = packet.storage_ = packet.readIndex_ = packet.writeIndex_ = 0;
  return true;
}

size_t PacketPool::FreeBlocks() const {
  size_t n = 0;
  for (const auto& list : free_) n += list.size();
  return n;
}

}  // namespace orv
