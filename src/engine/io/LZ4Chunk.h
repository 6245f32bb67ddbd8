// SPDX-License-Identifier: MIT
// The LZ4 chunk container shared by the writer and the reader
// (docs/formats/lz4-container.md has the byte layout).
//
// A container is chunks back to back, no header, no trailer. Each chunk is
//   flags (varint) | uncompressed length (varint) |
//   [compressed length (varint), only when Compressed] | payload
// Varints are unsigned LEB128 (7 bits per byte, low group first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace orv::engine {

// Flag values of a chunk.
struct ChunkFlags {
  static constexpr uint64_t None = 0;
  static constexpr uint64_t Compressed = 1;       // the payload is one LZ4 block
  static constexpr uint64_t HighCompression = 2;  // written by a high-compression writer
  static constexpr uint64_t Passes = 0x1C;        // must be 0 on compressed chunks
};

// [Unit: bytes] Block size of every writer in the client; a reader refuses
// compressed chunks that stand for more than this.
inline constexpr size_t kLZ4BlockSize = 1048576;
// LZ4 HC level of the high-compression writer (liblz4's default HC level).
inline constexpr int kLZ4HighCompressionLevel = 9;
// Longest varint header of one chunk: three 64-bit varints.
inline constexpr size_t kLZ4MaxChunkHeader = 30;

// The container's failure texts.
inline constexpr const char* kLZ4EndOfStream = "Unable to read beyond the end of the stream.";
inline constexpr const char* kLZ4MultiplePasses = "Chunks with multiple passes are not supported.";
inline constexpr const char* kLZ4Corrupted = "LZ4 block is corrupted, or invalid length has been given.";

// Every failure of the container reader.
class LZ4ChunkError : public std::runtime_error {
 public:
  explicit LZ4ChunkError(const std::string& what) : std::runtime_error(what) {}
};

// Writes v as a varint at out; returns the byte count (1..10).
inline size_t WriteVarint(uint8_t* out, uint64_t v) {
  size_t n = 0;
  while (v >= 0x80) {
    out[n++] = static_cast<uint8_t>(v | 0x80);
    v >>= 7;
  }
  out[n++] = static_cast<uint8_t>(v);
  return n;
}

}  // namespace orv::engine
