// SPDX-License-Identifier: MIT
#include "client/packing/ZFileInfo.h"

#include <stdexcept>

#include "client/packing/ZlibFilesPack.h"

namespace orv {

// readstr moves off past the length and the name, so both sizes are read from there. The name
// "abc" gives 2 + 3 + 8 = 13.
int32_t ZFileInfo::Load(std::span<const uint8_t> data, size_t off) {
  const size_t start = off;
  ZlibFilesPack::readstr(data, off, name);
  cmpSize = ZlibFilesPack::readint(data, off);
  rawSize = ZlibFilesPack::readint(data, off + 4);
  if (cmpSize < 0 || rawSize < 0) throw std::runtime_error("ZFileInfo record with a negative size");
  return static_cast<int32_t>(off + 8 - start);
}

// The order of the fields must match Load.
void ZFileInfo::Save(engine::ByteSink& stream) const {
  ZlibFilesPack::writestr(stream, name);
  ZlibFilesPack::writeint(stream, cmpSize);
  ZlibFilesPack::writeint(stream, rawSize);
}

int32_t ZFileInfo::getsavedsize() const { return cnamesize + static_cast<int32_t>(name.size()); }

}  // namespace orv
