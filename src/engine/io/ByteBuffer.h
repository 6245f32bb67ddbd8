// SPDX-License-Identifier: MIT
// An owned run of bytes that is not cleared when it is made: what assets keep
// their data in. A loader that decodes straight into the buffer writes every
// byte once, instead of once to zero it and once more with the data (for a
// bundle of large entries that clearing was a pass over all of it).
//
//   auto out = ByteBuffer::ForOverwrite(entry.rawSize);  // contents unset
//   decoder.Read(out.data(), out.size());                 // every byte written
//
// Moves are cheap; copies are explicit (ByteBuffer(span)). Reads go through
// data()/size(), iterators or the span conversion, so anything that takes a
// std::span<const uint8_t> takes a ByteBuffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace orv::engine {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  // A copy of the bytes.
  explicit ByteBuffer(std::span<const uint8_t> bytes);
  // n bytes whose contents are unset: the caller writes every one of them.
  static ByteBuffer ForOverwrite(size_t n);

  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer() = default;

  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t* begin() { return data_.get(); }
  uint8_t* end() { return data_.get() + size_; }
  const uint8_t* begin() const { return data_.get(); }
  const uint8_t* end() const { return data_.get() + size_; }
  uint8_t& operator[](size_t i) { return data_[i]; }
  const uint8_t& operator[](size_t i) const { return data_[i]; }

  std::span<const uint8_t> span() const { return {data_.get(), size_}; }
  operator std::span<const uint8_t>() const { return span(); }
  std::string_view view() const { return {reinterpret_cast<const char*>(data_.get()), size_}; }

  // Keeps the first n bytes (n <= size()); the memory stays as it is.
  void Shrink(size_t n);
  // Gives the memory back.
  void Release() noexcept;

  friend bool operator==(const ByteBuffer& a, std::span<const uint8_t> b);

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
};

}  // namespace orv::engine
