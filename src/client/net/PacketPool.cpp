// SPDX-License-Identifier: MIT
#include "client/net/PacketPool.h"

#include <cstring>

#include "client/net/Packet.h"

namespace orv {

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
  // Zeros from n to the capacity, in whole 16-byte stores (block sizes are
  // multiples of 16), then the payload over the first of them.
  static constexpr uint8_t kZeros[16] = {};
  for (int32_t at = n & ~15; at < capacity; at += 16) std::memcpy(storage.get() + at, kZeros, 16);
  std::memcpy(storage.get(), bytes, static_cast<size_t>(n));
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
  if (list.size() >= MaxFreeBlocks(packet.storage_)) return false;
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
