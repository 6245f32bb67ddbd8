// SPDX-License-Identifier: MIT
#include "client/packing/ZSourceData.h"

#include <limits>
#include <stdexcept>

#include "engine/io/LZ4ChunkWriter.h"

namespace orv {

// Turns one entry's bytes into an LZ4 chunk stream held in cmpdata and reports both sizes in a
// record; getinfo measures cmpdata as it stands, so compress has to run before it.
void ZSourceData::compress() {
  engine::LZ4ChunkWriter writer(true, engine::kLZ4BlockSize);
  compress(writer);
}

void ZSourceData::compress(engine::LZ4ChunkWriter& writer) {
  // Emptied first, so compressing an entry a second time replaces the earlier stream.
  cmpdata.clear();
  engine::VectorSink sink(cmpdata);
  writer.Open(sink);
  writer.Write(data.data(), data.size());
  writer.Flush();
  writer.Close();
}

ZFileInfo ZSourceData::getinfo() const {
  constexpr size_t kMax = static_cast<size_t>(std::numeric_limits<int32_t>::max());
  if (data.size() > kMax || cmpdata.size() > kMax)
    throw std::runtime_error("ZSourceData " + name + " is too large for a pack entry");
  ZFileInfo info;
  info.name = name;
  info.cmpSize = static_cast<int32_t>(cmpdata.size());
  info.rawSize = static_cast<int32_t>(data.size());
  return info;
}

}  // namespace orv
