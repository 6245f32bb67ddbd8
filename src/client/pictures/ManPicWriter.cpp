// SPDX-License-Identifier: MIT
#include "client/pictures/ManPicWriter.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "client/net/TextEncoding.h"

namespace orv {

namespace {

// Serialises animations into the bytes of a picture file. Build writes the flag, the action and
// direction index and the animation count, then each animation's header followed by its frames,
// and the order of these writes is the file layout. Put emits every number low byte first,
// whatever the host's byte order.
template <class T>
void Put(std::vector<uint8_t>& out, T v) {
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
}

}  // namespace

int ManPicWriter::Add(int act, int dir, Animation animation) {
  animations.push_back(std::move(animation));
  // The count after the append is the 1-based number, so 0 in aniInd stays for entries that point
  // at no animation.
  const int n = static_cast<int>(animations.size());
  aniInd.at(static_cast<size_t>(act)).at(static_cast<size_t>(dir)) = static_cast<uint16_t>(n);
  return n;
}

std::vector<uint8_t> ManPicWriter::Build(int level) const {
  std::vector<uint8_t> out;
  Put(out, flag);
  for (const auto& row : aniInd)
    for (uint16_t v : row) Put(out, v);
  Put(out, static_cast<int32_t>(animations.size()));
  for (const auto& a : animations) {
    if (a.frames.size() > 255) throw std::invalid_argument("an animation holds at most 255 frames");
    Put(out, a.posX);
    Put(out, a.posY);
    Put(out, a.interval);
    Put(out, static_cast<uint8_t>(a.frames.size()));
    Put(out, static_cast<int8_t>(0));
    for (const auto& f : a.frames) {
      // Widening the first factor makes the whole product size_t; as int, 30000 x 30000 x 4 would
      // overflow.
      const size_t pixels = size_t{f.newWidth} * f.newHeight * 4;
      if (f.rgba.size() != pixels) throw std::invalid_argument("frame '" + f.name + "': pixel data does not match its size");
      // compress2 takes the buffer's capacity in zSize and leaves the compressed length there,
      // hence the resize afterwards.
      uLongf zSize = compressBound(static_cast<uLong>(pixels));
      std::vector<uint8_t> z(zSize);
      if (compress2(z.data(), &zSize, f.rgba.data(), static_cast<uLong>(pixels), level) != Z_OK)
        throw std::runtime_error("zlib compression failed");
      z.resize(zSize);
      Put(out, static_cast<uint8_t>(1));  // one picture entry
      std::vector<uint8_t> name = TextEncoding::Big5().GetBytes(f.name);
      name.resize(sPicFileHeader::kNameSize, 0);
      out.insert(out.end(), name.begin(), name.end());
      Put(out, f.xOffset);
      Put(out, f.yOffset);
      Put(out, f.width ? f.width : f.newWidth);
      Put(out, f.height ? f.height : f.newHeight);
      Put(out, f.sortAdd);
      Put(out, f.drawFlag);
      Put(out, f.argb);
      Put(out, f.newWidth);
      Put(out, f.newHeight);
      Put(out, static_cast<uint32_t>(z.size()));
      Put(out, static_cast<uint32_t>(pixels));
      out.insert(out.end(), z.begin(), z.end());
    }
  }
  return out;
}

}  // namespace orv
