// SPDX-License-Identifier: MIT
// The file pack (".zfp") writer and its little-endian field helpers
// (docs/formats/zfp.md). Despite the name every entry is an LZ4 chunk stream.
//
// Readers of outside bytes go through readword / readint / readstr, which
// check the bounds and throw std::runtime_error rather than read past data.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/ByteSink.h"
#include "client/packing/ZSourceData.h"

namespace orv {

class ZlibFilesPack {
 public:
  // [Unit: bytes] Largest header a reader accepts (and the writer writes).
  static constexpr int32_t kMaxInfosSize = 20480;

  static uint16_t readword(std::span<const uint8_t> data, size_t off);
  static int32_t readint(std::span<const uint8_t> data, size_t off);
  // A uint16 byte count at off, then that many bytes of UTF-8; off is moved
  // past both.
  static std::string readstr(std::span<const uint8_t> data, size_t& off);
  static void readstr(std::span<const uint8_t> data, size_t& off, std::string& out);

  static void writeword(engine::ByteSink& stream, int32_t w);  // the low two bytes, low first
  static void writeint(engine::ByteSink& stream, int32_t i);
  static void writestr(engine::ByteSink& stream, std::string_view s);  // uint16 byte count, then the bytes

  // Compresses every entry and writes the pack to savepath (replacing what
  // is there only when the whole pack was written). Returns the pack's
  // length in bytes. Throws std::runtime_error with
  //   "ZlibFilesPack infos size not match" (the written header differs from
  //   the sum of the record sizes; a guard, no known input makes it),
  //   "ZlibFilesPack infos size too big, len:<entries>" (header > 20480,
  //   which also stops any name too long for its uint16 count),
  // or a file error; savepath is left as it was then.
  static int64_t GeneratePack(const std::string& savepath, std::vector<ZSourceData>& zsrc);
};

}  // namespace orv
