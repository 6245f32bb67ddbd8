// SPDX-License-Identifier: MIT
// Writes the LZ4 chunk container.
//
// Bytes are collected in a block buffer of blockSize bytes; a full buffer is
// emitted as one chunk when more bytes come (or on Flush / Close). Emitting
// encodes the buffer as one LZ4 block into an output area of the same size;
// when the block does not shrink the chunk is stored raw.
//
// The buffers (block, output area, HC state) are allocated once by the
// constructor and reused by every stream the writer opens: open, write,
// close, open again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/io/ByteSink.h"
#include "engine/io/LZ4Chunk.h"

namespace orv::engine {

class LZ4ChunkWriter {
 public:
  // [in] highCompression: LZ4 HC (level 9) instead of the fast encoder; also
  //      sets the HighCompression flag on every chunk.
  // [in] blockSize: bytes per chunk. [Limit: 1..kLZ4BlockSize]
  explicit LZ4ChunkWriter(bool highCompression = true, size_t blockSize = kLZ4BlockSize);
  ~LZ4ChunkWriter();
  LZ4ChunkWriter(const LZ4ChunkWriter&) = delete;
  LZ4ChunkWriter& operator=(const LZ4ChunkWriter&) = delete;

  // Starts a stream into sink (a stream still open is dropped unflushed).
  void Open(ByteSink& sink);
  // Throws what the sink throws.
  void Write(const uint8_t* data, size_t n);
  // Emits the buffered bytes as a chunk (nothing when empty).
  void Flush();
  // Flush, then detach from the sink (the caller closes it).
  void Close();

  bool isOpen() const { return sink_ != nullptr; }
  size_t blockSize() const { return blockSize_; }

 private:
  void Emit();

  bool high_;
  size_t blockSize_;
  std::vector<uint8_t> block_;
  std::vector<uint8_t> out_;
  std::unique_ptr<uint8_t[]> hcState_;
  size_t fill_ = 0;
  ByteSink* sink_ = nullptr;
};

}  // namespace orv::engine
