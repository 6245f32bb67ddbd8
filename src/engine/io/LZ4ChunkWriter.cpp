// SPDX-License-Identifier: MIT
#include "engine/io/LZ4ChunkWriter.h"

#include <lz4.h>
#include <lz4hc.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace orv::engine {

// Cuts a stream of bytes into chunks of at most blockSize_ bytes and hands them to a ByteSink.
// Write gathers bytes in block_; Emit encodes them into out_, then writes a header and whichever
// form is shorter. Open has to come before Write, and Close while the sink still exists, because
// the destructor does not emit what is left in block_.
LZ4ChunkWriter::LZ4ChunkWriter(bool highCompression, size_t blockSize)
    : high_(highCompression), blockSize_(std::clamp<size_t>(blockSize, 1, kLZ4BlockSize)) {
  block_.resize(blockSize_);
  out_.resize(blockSize_);
  // LZ4_compress_HC allocates its state on every call; the extState entry
  // point is the same encoder on a state we keep.
  const int stateSize = high_ ? LZ4_sizeofStateHC() : LZ4_sizeofState();
  hcState_ = std::make_unique<uint8_t[]>(static_cast<size_t>(stateSize));
}

LZ4ChunkWriter::~LZ4ChunkWriter() = default;

void LZ4ChunkWriter::Open(ByteSink& sink) {
  sink_ = &sink;
  fill_ = 0;
}

void LZ4ChunkWriter::Write(const uint8_t* data, size_t n) {
  if (!sink_) throw std::runtime_error("LZ4 writer is not open");
  while (n > 0) {
    // With a block size of 4, writing 8 bytes emits one chunk here and leaves the second in the
    // buffer for Flush.
    if (fill_ == blockSize_) Emit();  // full, and more bytes came
    const size_t take = std::min(n, blockSize_ - fill_);
    std::memcpy(block_.data() + fill_, data, take);
    fill_ += take;
    data += take;
    n -= take;
  }
}

void LZ4ChunkWriter::Flush() {
  // Without a sink this does nothing, so Close may be called on a writer that is not open.
  if (sink_ && fill_ > 0) Emit();
}

void LZ4ChunkWriter::Close() {
  Flush();
  sink_ = nullptr;
}

void LZ4ChunkWriter::Emit() {
  const size_t n = fill_;
  const int src = static_cast<int>(n);
  int encoded;
  if (high_) {
    encoded = LZ4_compress_HC_extStateHC(hcState_.get(), reinterpret_cast<const char*>(block_.data()),
                                         reinterpret_cast<char*>(out_.data()), src, src, kLZ4HighCompressionLevel);
  } else {
    encoded = LZ4_compress_fast_extState(hcState_.get(), reinterpret_cast<const char*>(block_.data()),
                                         reinterpret_cast<char*>(out_.data()), src, src, 1);
  }
  // The encoder is given only n bytes of room and returns 0 when the result does not fit; a result
  // of exactly n saves nothing, so it is stored raw too.
  const bool compressed = encoded > 0 && static_cast<size_t>(encoded) < n;
  uint64_t flags = compressed ? ChunkFlags::Compressed : ChunkFlags::None;
  if (high_) flags |= ChunkFlags::HighCompression;

  uint8_t header[kLZ4MaxChunkHeader];
  size_t h = WriteVarint(header, flags);
  h += WriteVarint(header + h, n);
  if (compressed) h += WriteVarint(header + h, static_cast<uint64_t>(encoded));
  fill_ = 0;  // the chunk is gone whatever the sink does with it
  sink_->Write(header, h);
  if (compressed)
    sink_->Write(out_.data(), static_cast<size_t>(encoded));
  else
    sink_->Write(block_.data(), n);
}

}  // namespace orv::engine
