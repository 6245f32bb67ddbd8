// SPDX-License-Identifier: MIT
#include "engine/io/LZ4ChunkReader.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace orv::engine {

// Decodes a run of LZ4 chunks into the caller's memory, taking them from a span or a FileSource.
// ReadImpl first serves what is left of the current chunk, from cur_ or, for a raw chunk in a
// file, straight from the file as counted by rawLeft_. When both are used up it calls NextChunk,
// which parses a header and either decodes into the destination or sets up one of those two. One
// of the Open methods has to come first, since a closed reader just returns 0.
void LZ4ChunkReader::OpenMemory(std::span<const uint8_t> data) {
  Close();
  mem_ = data.data();
  memSize_ = data.size();
  open_ = true;
}

void LZ4ChunkReader::OpenFile(FileSource& file) {
  Close();
  file_ = &file;
  if (staging_.empty()) staging_.resize(kLZ4BlockSize);
  open_ = true;
}

void LZ4ChunkReader::Close() {
  mem_ = nullptr;
  memSize_ = memPos_ = 0;
  file_ = nullptr;
  cur_ = nullptr;
  curLen_ = curPos_ = 0;
  rawLeft_ = 0;
  open_ = false;
}

size_t LZ4ChunkReader::Read(uint8_t* dst, size_t n) { return ReadImpl(dst, n, true); }
size_t LZ4ChunkReader::ReadSome(uint8_t* dst, size_t n) { return ReadImpl(dst, n, false); }

bool LZ4ChunkReader::NextChunkExceeds(size_t room) const {
  size_t at = memPos_;
  uint64_t v[2] = {0, 0};
  for (auto& x : v) {
    for (int shift = 0;; shift += 7) {
      if (at >= memSize_ || shift > 63) return false;  // let the real read report it
      const uint8_t b = mem_[at++];
      x |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
  }
  return (v[0] & ChunkFlags::Compressed) && v[1] > room;
}

size_t LZ4ChunkReader::ReadImpl(uint8_t* dst, size_t n, bool fill) {
  if (!open_) return 0;
  size_t total = 0;
  while (total < n) {
    if (curPos_ < curLen_) {
      const size_t take = std::min(n - total, curLen_ - curPos_);
      std::memcpy(dst + total, cur_ + curPos_, take);
      curPos_ += take;
      total += take;
      continue;
    }
    if (rawLeft_ > 0) {
      // With 70 bytes still wanted and 50 left in the raw chunk, this asks for 50; the other 20
      // come from the chunks after it.
      const size_t want = static_cast<size_t>(std::min<uint64_t>(rawLeft_, n - total));
      const size_t got = file_->Read(dst + total, want);
      if (got == 0) throw LZ4ChunkError(kLZ4EndOfStream);
      rawLeft_ -= got;
      total += got;
      continue;
    }
    // While total is 0 the chunk is started even if it is too large, so that a result of 0 keeps
    // meaning the end.
    if (!fill && total > 0 && !file_ && NextChunkExceeds(n - total)) break;
    size_t direct = 0;
    if (!NextChunk(dst + total, n - total, direct)) break;
    // direct stays 0 when NextChunk only set up cur_ or rawLeft_; the next turn of the loop then
    // serves from there.
    total += direct;
  }
  return total;
}

bool LZ4ChunkReader::HeaderByte(uint8_t& b) {
  if (file_) return file_->Read(&b, 1) == 1;
  if (memPos_ >= memSize_) return false;
  b = mem_[memPos_++];
  return true;
}

uint64_t LZ4ChunkReader::ReadVarint(bool first, bool& atEnd) {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    uint8_t b;
    if (!HeaderByte(b)) {
      // With no trailer in the container, running out of data is a normal end only before the
      // first byte of a chunk; anywhere else the chunk was cut short.
      if (first && shift == 0) {
        atEnd = true;
        return 0;
      }
      throw LZ4ChunkError(kLZ4EndOfStream);
    }
    // The tenth byte may hold only the top bit of a 64-bit value.
    if (shift == 63 && (b & 0x7E) != 0) throw LZ4ChunkError(kLZ4Corrupted);
    // The bytes 0xAC 0x02 give 44, then 2 << 7 = 256, so 300 in all.
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return v;
    if (shift == 63) throw LZ4ChunkError(kLZ4Corrupted);
  }
}

const uint8_t* LZ4ChunkReader::Payload(size_t n) {
  if (file_) {
    if (!file_->ReadFull(staging_.data(), n)) throw LZ4ChunkError(kLZ4EndOfStream);
    return staging_.data();
  }
  // Compared by subtraction because memPos_ + n could wrap around; memPos_ stays at or below
  // memSize_.
  if (memSize_ - memPos_ < n) throw LZ4ChunkError(kLZ4EndOfStream);
  const uint8_t* p = mem_ + memPos_;
  memPos_ += n;
  return p;
}

void LZ4ChunkReader::Decode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) {
  const int r = LZ4_decompress_safe(reinterpret_cast<const char*>(src), reinterpret_cast<char*>(dst),
                                    static_cast<int>(srcLen), static_cast<int>(dstLen));
  if (r < 0 || static_cast<size_t>(r) != dstLen) throw LZ4ChunkError(kLZ4Corrupted);
}

bool LZ4ChunkReader::NextChunk(uint8_t* direct, size_t room, size_t& directBytes) {
  for (;;) {
    bool atEnd = false;
    const uint64_t flags = ReadVarint(true, atEnd);
    if (atEnd) return false;
    const uint64_t rawLen = ReadVarint(false, atEnd);
    if (flags & ChunkFlags::Compressed) {
      const uint64_t cmpLen = ReadVarint(false, atEnd);
      if (cmpLen > rawLen) throw LZ4ChunkError(kLZ4EndOfStream);
      if (rawLen > kLZ4BlockSize)
        throw LZ4ChunkError("LZ4 chunk of " + std::to_string(rawLen) + " bytes exceeds the " +
                            std::to_string(kLZ4BlockSize) + "-byte block size.");
      // The checks above keep cmpLen within kLZ4BlockSize, which is the size of staging_, so they
      // have to come before the payload is read.
      const uint8_t* payload = Payload(static_cast<size_t>(cmpLen));
      // Tested after the payload is taken, so a cut payload is reported as the end of the stream
      // even when these bits are set.
      if (flags & ChunkFlags::Passes) throw LZ4ChunkError(kLZ4MultiplePasses);
      if (rawLen == 0) continue;
      const size_t len = static_cast<size_t>(rawLen);
      if (len <= room) {
        Decode(payload, static_cast<size_t>(cmpLen), direct, len);
        directBytes = len;
        return true;
      }
      if (block_.empty()) block_.resize(kLZ4BlockSize);
      Decode(payload, static_cast<size_t>(cmpLen), block_.data(), len);
      cur_ = block_.data();
      curLen_ = len;
      curPos_ = 0;
      return true;
    }
    if (rawLen == 0) continue;
    if (file_) {
      rawLeft_ = rawLen;
      return true;
    }
    if (memSize_ - memPos_ < rawLen) throw LZ4ChunkError(kLZ4EndOfStream);
    cur_ = mem_ + memPos_;
    curLen_ = static_cast<size_t>(rawLen);
    curPos_ = 0;
    // The whole chunk counts as consumed now, so position() runs ahead of the bytes handed out.
    memPos_ += curLen_;
    return true;
  }
}

}  // namespace orv::engine
