// SPDX-License-Identifier: MIT
// One entry record of a file pack (docs/formats/zfp.md):
//   uint16 n | n bytes of UTF-8 name | int32 cmpSize | int32 rawSize
// all little-endian; a record takes 10 + n bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/io/ByteSink.h"

namespace orv {

class ZFileInfo {
 public:
  // [Unit: bytes] The fixed part of a record.
  static constexpr int32_t cnamesize = 10;

  std::string name;     // relative path with "/" separators, as stored (UTF-8 bytes)
  int32_t cmpSize = 0;  // [Unit: bytes] of this entry's data in the pack
  int32_t rawSize = 0;  // [Unit: bytes] of the entry before compression

  // Reads the record at off into the fields; returns its size (10 + n).
  // Throws std::runtime_error when the record runs past the end of data or
  // holds a negative size.
  int32_t Load(std::span<const uint8_t> data, size_t off);
  // Writes the record.
  void Save(engine::ByteSink& stream) const;
  // 10 + the UTF-8 byte count of name.
  int32_t getsavedsize() const;
};

}  // namespace orv
