// SPDX-License-Identifier: MIT
// The map list entry and a block cell (or, from WorldToMap, a map pixel).
#pragma once

#include <cstdint>
#include <string>

namespace orv {

struct sMapData {
  std::string MapId;
  int32_t Width = 0;    // [Unit: map pixels]
  int32_t Height = 0;   // [Unit: map pixels]
  int32_t Block_W = 0;  // block grid columns
  int32_t Block_H = 0;  // block grid rows
};

struct sMapPos {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const sMapPos& o) const { return x == o.x && y == o.y; }
};

}  // namespace orv

#include <glm/glm.hpp>

namespace orv {

// One line of a map's element list.
struct sMapElement {
  std::string AniName;   // the element's info file and frame base name
  glm::vec2 Pos{0};      // [Unit: map pixels] top-left corner
  uint8_t Level = 0;     // 0 behind every role, 2 in front of everything, else by depth
  uint8_t StartFrame = 0;
  uint16_t Flag = 0;     // bit 0 animated, bit 1 loops
  int32_t FrameCount = 0;  // current frame
  bool AniSwitch = false;  // animation running
  uint8_t AutoFrame = 0;   // 1: loops
};

// One frame entry of an element's info file.
struct sElementInfo {
  std::string EleName;
  int32_t XOffSet = 0;
  int32_t YOffSet = 0;
  int32_t SortAdd = 0;
  uint32_t DrawFlag = 0;  // 2: additive
  int32_t ARGB = 0;
  glm::vec3 objPos{0};
};

// One event door on the current map.
struct sDoorInfo {
  int32_t EventIdx = 0;  // change-point column
  int32_t PicKind = 0;   // look 0..2
  int32_t PicFrame = 0;
  std::string NextSceneName;  // not used
};

}  // namespace orv
