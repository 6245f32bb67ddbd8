// SPDX-License-Identifier: MIT
#include "engine/io/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace orv::engine {

namespace {
// Keeps a stream in a vector, with one position shared by reads and writes. Read, Write and the
// setters refuse a closed stream first, and a new length or position has to pass CheckLength
// before anything changes, so a refused call leaves the stream as it was.
void CheckLength(const Stream& s, int64_t length) {
  if (length < 0) throw std::runtime_error(s.Describe() + ": a negative length or position");
  if (length > MemoryStream::kMaxLength)
    throw std::runtime_error(s.Describe() + ": " + std::to_string(length) + " bytes is more than it holds");
}
}  // namespace

MemoryStream::MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) { CheckLength(*this, Length()); }

int32_t MemoryStream::Read(uint8_t* data, int32_t count) {
  CheckOpen();
  if (count <= 0) return 0;
  const int64_t left = Length() - position_;
  // Negative when the position lies past the end, which reads as the end of the stream.
  if (left <= 0) return 0;
  const auto n = static_cast<int32_t>(std::min<int64_t>(left, count));
  std::memcpy(data, bytes_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

void MemoryStream::Write(const uint8_t* data, int32_t count) {
  CheckOpen();
  if (count <= 0) return;
  const int64_t end = position_ + count;
  CheckLength(*this, end);
  // At length 10 and position 15, writing 5 bytes grows the vector to 20 and leaves bytes 10 to 14
  // zero.
  if (end > Length()) bytes_.resize(static_cast<size_t>(end), 0);
  std::memcpy(bytes_.data() + position_, data, static_cast<size_t>(count));
  position_ = end;
}

int64_t MemoryStream::Length() const {
  CheckOpen();
  return static_cast<int64_t>(bytes_.size());
}

int64_t MemoryStream::Position() const {
  CheckOpen();
  return position_;
}

void MemoryStream::SetPosition(int64_t position) {
  CheckOpen();
  CheckLength(*this, position);
  position_ = position;
}

void MemoryStream::SetLength(int64_t length) {
  CheckOpen();
  CheckLength(*this, length);
  // The position is not moved, so shrinking can leave it past the end.
  bytes_.resize(static_cast<size_t>(length), 0);
}

const std::vector<uint8_t>& MemoryStream::bytes() const {
  CheckOpen();
  return bytes_;
}

void MemoryStream::DoClose() {
  bytes_.clear();
  // clear() alone keeps the capacity; this asks for the memory to be given back.
  bytes_.shrink_to_fit();
  position_ = 0;
}

}  // namespace orv::engine
