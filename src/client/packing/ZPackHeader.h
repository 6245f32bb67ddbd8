// SPDX-License-Identifier: MIT
// The header of a file pack: int32 infosSize (the whole header, also the
// offset of the first entry's data), int32 fileNum, then fileNum records.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "client/packing/ZFileInfo.h"

namespace orv {

class ZPackHeader {
 public:
  int32_t infosSize = 0;  // [Unit: bytes] [Limit: 8 .. 20480 for a pack the client writes]
  int32_t fileNum = 0;

  // Parses a header from len bytes of data at off. Returns the records, or
  // none when the header is not (yet) complete: len <= 7, off < 0, data
  // shorter than off + len, or len < infosSize.
  // Throws std::runtime_error when the header is corrupt: infosSize below 8,
  // a negative fileNum, or records that do not fit in the len bytes given.
  std::optional<std::vector<ZFileInfo>> ReadInfos(std::span<const uint8_t> data, int64_t off, int64_t len);
  // The same into records (reused: a warm vector keeps its names' storage).
  // Returns false where the other returns none.
  bool ReadInfos(std::span<const uint8_t> data, int64_t off, int64_t len, std::vector<ZFileInfo>& records);
};

}  // namespace orv
