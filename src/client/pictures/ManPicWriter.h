// SPDX-License-Identifier: MIT
// Writes picture files (the layout in sPicFileHeader.h): the content tool's
// "manpic build", the tests and the benchmarks make their files with it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "client/pictures/sPicFileHeader.h"

namespace orv {

class ManPicWriter {
 public:
  struct Frame {
    std::string name;  // stored as Big5 in 40 bytes (cut, NUL padded)
    int32_t xOffset = 0, yOffset = 0;
    uint16_t width = 0, height = 0;  // nominal size; 0 = the block's size
    int32_t sortAdd = 0;
    uint32_t drawFlag = 0;
    int32_t argb = 0;
    uint16_t newWidth = 0, newHeight = 0;
    std::vector<uint8_t> rgba;  // newWidth x newHeight x 4, first row = bottom row
  };
  struct Animation {
    int32_t posX = 0, posY = 0;
    uint32_t interval = 100;
    std::vector<Frame> frames;  // at most 255
  };

  uint32_t flag = 0;
  std::array<std::array<uint16_t, sManHeader::kDirections>, sManHeader::kActions> aniInd{};
  std::vector<Animation> animations;

  // Adds an animation and points (act, dir) at it; answers its 1-based number.
  int Add(int act, int dir, Animation animation);
  // The file's bytes, frames compressed at zlib `level`.
  std::vector<uint8_t> Build(int level = 9) const;
};

}  // namespace orv
