// SPDX-License-Identifier: MIT
#include "engine/io/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orv::engine {

// Allocates, moves and compares a block of bytes held as a pointer and a size. The two change
// together, so a buffer made with no bytes, released or moved from has a null pointer; Shrink
// alone lowers the size and keeps the block.
ByteBuffer::ByteBuffer(std::span<const uint8_t> bytes) : ByteBuffer(ForOverwrite(bytes.size())) {
  if (!bytes.empty()) std::memcpy(data_.get(), bytes.data(), bytes.size());
}

ByteBuffer ByteBuffer::ForOverwrite(size_t n) {
  ByteBuffer b;
  if (n > 0) {
    b.data_ = std::make_unique_for_overwrite<uint8_t[]>(n);
    b.size_ = n;
  }
  return b;
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  data_ = std::move(other.data_);
  size_ = std::exchange(other.size_, 0);
  return *this;
}

void ByteBuffer::Shrink(size_t n) { size_ = std::min(n, size_); }

void ByteBuffer::Release() noexcept {
  data_.reset();
  size_ = 0;
}

bool operator==(const ByteBuffer& a, std::span<const uint8_t> b) {
  // memcmp must not be given a null pointer even for zero bytes, so empty buffers are settled
  // first.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace orv::engine
