// SPDX-License-Identifier: MIT
// Reads the LZ4 chunk container, from memory or from a file.
//
// Read(dst, n) fills dst with up to n decompressed bytes, crossing chunks as
// needed, and returns 0 only at the end of the container. A chunk that fits
// in what the caller still wants is decoded straight into dst; otherwise it is
// decoded into the block buffer and served from there. In memory mode raw
// chunks and compressed payloads are read where they lie (no copy).
//
// Failures are LZ4ChunkError with the container's texts: end of stream (cut
// varint or payload, compressed length above the uncompressed one), multiple
// passes, corrupt block; and, for a compressed chunk standing for more than
// kLZ4BlockSize bytes, a refusal naming the size (no writer of the client
// makes one, and decoding it would need an unbounded buffer).
//
// The block buffer and the payload buffer of file mode are allocated on first
// use and kept for the streams opened later: a reader whose chunks all fit in
// what the caller asks for (a whole entry read at once) allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/io/FileSource.h"
#include "engine/io/LZ4Chunk.h"

namespace orv::engine {

class LZ4ChunkReader {
 public:
  LZ4ChunkReader() = default;
  LZ4ChunkReader(const LZ4ChunkReader&) = delete;
  LZ4ChunkReader& operator=(const LZ4ChunkReader&) = delete;

  // Reads the container in data (which must outlive the reading).
  void OpenMemory(std::span<const uint8_t> data);
  // Reads the container from an open file (which must outlive the reading).
  void OpenFile(FileSource& file);
  void Close();

  // [in] n: bytes wanted. Returns the bytes written to dst (< n only at the
  // end of the container). Throws LZ4ChunkError, or what the file throws.
  size_t Read(uint8_t* dst, size_t n);
  // The same, except that in memory mode it stops early (with at least one
  // byte) rather than start a compressed chunk that does not fit in what is
  // left of dst: every such chunk is then decoded straight into dst, never
  // through the block buffer. 0 only at the end of the container.
  size_t ReadSome(uint8_t* dst, size_t n);

  // [Unit: bytes] Consumed container bytes (memory mode).
  size_t position() const { return memPos_; }

 private:
  // Reads the next chunk header and payload. Returns false at the end.
  // A compressed chunk of at most `room` bytes is decoded into `direct`
  // and its size returned in `directBytes`.
  bool NextChunk(uint8_t* direct, size_t room, size_t& directBytes);
  size_t ReadImpl(uint8_t* dst, size_t n, bool fill);
  // Memory mode: true when the next chunk is compressed and stands for more
  // than room bytes (its header is read without being consumed).
  bool NextChunkExceeds(size_t room) const;
  // One byte of chunk header; false at the end of the data.
  bool HeaderByte(uint8_t& b);
  uint64_t ReadVarint(bool first, bool& atEnd);
  const uint8_t* Payload(size_t n);
  void Decode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen);

  std::vector<uint8_t> block_;
  std::vector<uint8_t> staging_;
  const uint8_t* mem_ = nullptr;
  size_t memSize_ = 0;
  size_t memPos_ = 0;
  FileSource* file_ = nullptr;
  const uint8_t* cur_ = nullptr;  // data of the current chunk
  size_t curLen_ = 0;
  size_t curPos_ = 0;
  uint64_t rawLeft_ = 0;  // file mode: bytes of a raw chunk still in the file
  bool open_ = false;
};

}  // namespace orv::engine
