// SPDX-License-Identifier: MIT
// An axis-aligned rectangle (the engine's value type "Rect"): position of its
// minimum corner and its size. In UI space y points up, so (x, y) is the
// bottom-left corner.
#pragma once

#include <glm/glm.hpp>

namespace orv::engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  static Rect MinMax(glm::vec2 min, glm::vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included on the minimum side, excluded on the maximum side, so two
  // rectangles that share an edge never both contain a point on it.
  bool Contains(glm::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace orv::engine
