// SPDX-License-Identifier: MIT
// Sorting layers: named bands drawn back to front in their list order, before
// a renderer's order in layer and depth are looked at. "Default" (id 0)
// exists from the start; Add appends a layer in front of the others, Insert
// places one anywhere. Ids stay fixed when layers move; values (positions in
// the order, "Default" counting from 0) are what sorting uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::engine {

class SortingLayer {
 public:
  // [Limit: 128 layers below and 127 above "Default"] The id of the new
  // layer, or of the existing one with that name.
  static int Add(const std::string& name);
  // Puts a new layer at `position` in the order (0: furthest back).
  static int Insert(const std::string& name, int position);
  // -1 when there is no such layer.
  static int NameToID(std::string_view name);
  // "" for an unknown id.
  static std::string IDToName(int id);
  // The layer's position relative to "Default" (negative: behind it);
  // 0 for an unknown id.
  static int GetLayerValueFromID(int id);
  static int GetLayerValueFromName(std::string_view name);
  static bool IsValid(int id);
  // Names from back to front.
  static std::vector<std::string> Names();
  // Bumped on every change, so the render list can refresh its table.
  static unsigned version();
  // Back to "Default" alone (the version still moves on). For the test
  // harness's reset of class-wide state between test cases only.
  static void ResetClassStateForTests();
};

}  // namespace orv::engine
