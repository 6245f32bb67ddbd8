// SPDX-License-Identifier: MIT
// A bounded free list of packet storage for the receive path. Every received
// command gets a packet of its own; with small commands arriving by the
// hundred thousand a second, taking that storage from the allocator and
// giving it back cost more than cutting the frames. The pool hands out blocks
// of five sizes (64, 128, 256, 512 and 1024 bytes) and takes back the blocks
// of packets whose owner is done with them.
//
// A packet filled from the pool cannot be told from a fresh packet written
// once with the same bytes: the same capacity (the growth rule), read index
// 0, write index n, zeros after the payload up to the capacity. The block
// behind it may be larger than its capacity; that room is never readable
// through the packet and only serves later growth, which zeroes it first.
// A pooled block is a plain heap array, so a packet that leaves the receive
// path (moved out by a command handler) owns and frees it as any other.
//
// Limits: at most kBytesPerSize bytes of free blocks per size (1.25 MiB in
// all); payloads whose capacity exceeds 1024 bytes get exact storage from
// the allocator as before. Not thread-safe: the owner guards it with its
// own lock (the command queue's).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

class Packet;

class PacketPool {
 public:
  static constexpr int32_t kSmallestBlock = 64;
  static constexpr int32_t kLargestBlock = 1024;
  static constexpr size_t kBytesPerSize = 256 * 1024;

  PacketPool() = default;
  PacketPool(const PacketPool&) = delete;
  PacketPool& operator=(const PacketPool&) = delete;

  // Writes bytes[0 .. n) into `packet` as WriteBytes(bytes, n, 0, n) does on
  // a fresh packet. A packet that already holds storage, or a payload too
  // large for the pool, is written with WriteBytes itself. Nothing for n <= 0.
  void Fill(Packet& packet, const uint8_t* bytes, int32_t n);
  // Takes the storage of `packet` back when it is a block of one of the
  // pool's sizes and that size has room; the packet is then empty as if
  // newly constructed (no storage, indices 0). Otherwise the packet is left
  // as it is. The caller guarantees that nothing else refers to the packet's
  // bytes. True when the storage was taken.
  bool Recycle(Packet& packet);

  // Free blocks held, all sizes together.
  size_t FreeBlocks() const;
  // Free blocks a size may hold (blockSize one of the pool's sizes).
  static size_t MaxFreeBlocks(int32_t blockSize) { return kBytesPerSize / static_cast<size_t>(blockSize); }

 private:
  static constexpr int kSizes = 5;
  // The index of the smallest block size holding `bytes`; -1 when none does.
  static inline int SizeFor(int32_t bytes);
  // The index of exactly this block size; -1 when it is none of them.
  static inline int SizeOf(int32_t blockBytes);

  std::array<std::vector<std::unique_ptr<uint8_t[]>>, kSizes> free_;
};

}  // namespace orv
