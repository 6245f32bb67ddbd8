// SPDX-License-Identifier: MIT
// The value types scripts see as plain tables with shared metatables
// (Vector2, Vector3, Color, Quaternion, Rect). On the native side they are
// glm vectors and quaternions, engine::Color and the Rect below.
#pragma once

namespace orv::lua {

// A rectangle: x, y of its minimum corner, width and height (engine units).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace orv::lua
