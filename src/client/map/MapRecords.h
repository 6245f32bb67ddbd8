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
