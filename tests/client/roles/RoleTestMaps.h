// SPDX-License-Identifier: MIT
// Maps for the role tests: a block grid drawn with '#' for blocked cells,
// one string per row, made the current map with its navigation data built.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/map/MapManager.h"

namespace orv::test {

inline void LoadGrid(const std::vector<std::string>& rows) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  MapManager::m_MapData.clear();
  MapManager::LoadAllMapData("7," + std::to_string(w * 16) + "," + std::to_string(h * 16) + "," + std::to_string(w) +
                             "," + std::to_string(h));
  ASSERT_TRUE(MapManager::SelectMap("7"));
  std::vector<uint8_t> bytes(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bytes[static_cast<size_t>(x + y * w)] = rows[y][x] == '#' ? 1 : 0;
  MapManager::bGetNavmeshFromFile = false;
  MapManager::SetBuildSettings();
  MapManager::SetBlockRes("Map_Block_7", bytes);
  ASSERT_TRUE(MapManager::bIsNavmeshReady);
}

}  // namespace orv::test
