// SPDX-License-Identifier: MIT
// A stream over bytes in memory that grows as it is written: readable,
// writable and seekable. The position may lie past the end; a write there
// fills the gap with zero bytes, as does a SetLength that grows the stream.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/io/Stream.h"

namespace orv::engine {

class MemoryStream final : public Stream {
 public:
  // [Unit: bytes] The largest length the stream takes (1 GiB); more throws.
  static constexpr int64_t kMaxLength = int64_t{1} << 30;

  MemoryStream() = default;
  // Over a copy of bytes, at position 0.
  explicit MemoryStream(std::vector<uint8_t> bytes);

  bool CanRead() const override { return !isClosed(); }
  bool CanWrite() const override { return !isClosed(); }
  bool CanSeek() const override { return !isClosed(); }
  int32_t Read(uint8_t* data, int32_t count) override;
  void Write(const uint8_t* data, int32_t count) override;
  int64_t Length() const override;
  int64_t Position() const override;
  void SetPosition(int64_t position) override;
  void SetLength(int64_t length) override;
  std::string Describe() const override { return "MemoryStream"; }

  // Every byte of the stream, whatever the position.
  const std::vector<uint8_t>& bytes() const;

 protected:
  void DoClose() override;

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

}  // namespace orv::engine
