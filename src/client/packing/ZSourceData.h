// SPDX-License-Identifier: MIT
// One entry being packed: its name, its bytes and, after compress(), the
// bytes compressed as one LZ4 chunk stream (high compression, 1 MiB blocks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/packing/ZFileInfo.h"

namespace orv {

namespace engine {
class LZ4ChunkWriter;
}  // namespace engine

class ZSourceData {
 public:
  std::string name;
  std::vector<uint8_t> data;
  std::vector<uint8_t> cmpdata;

  // Compresses data into cmpdata with a writer of its own.
  void compress();
  // The same with a writer the caller keeps for many entries.
  void compress(engine::LZ4ChunkWriter& writer);
  // A record for this entry (cmpSize = cmpdata size, rawSize = data size).
  // Throws std::runtime_error for an entry of 2 GiB or more (the record
  // holds int32 sizes).
  ZFileInfo getinfo() const;
};

}  // namespace orv
