// SPDX-License-Identifier: MIT
#include "client/ui/GradientColor.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace orv {

namespace {
// Tints a mesh's vertices by where each one lies in the mesh's bounding box. ModifyMesh makes a
// first pass to measure the box and a second to blend, multiply and write back each colour; the
// helpers turn a position into a weight, a weight into a colour and a channel into a byte. Refresh
// marks the graphic's vertices dirty, so that a changed setting reaches the screen.
engine::Color Lerp(const engine::Color& a, const engine::Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// The weight of a position in [lo, lo + size], shifted by level; a box of no
// size gives the level alone.
float Weight(float v, float lo, float size, float level) {
  // The size test avoids dividing by zero on a flat mesh. With lo -50, size 100 and v 0 the
  // fraction is 0.5; a level of 0.25 makes it 0.75, and a level of 0.6 gives 1.1, which is clamped
  // to 1.
  const float f = size > 0 ? (v - lo) / size : 0.0f;
  return std::clamp(f + level, 0.0f, 1.0f);
}
// Clamping first keeps the value within a byte before the cast. The fraction is cut off, not
// rounded: 0.5 gives 127.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); }
}  // namespace

engine::Graphic* GradientColor::targetGraphic() {
  if (!graphic_) graphic_ = graphic();
  return graphic_.get();
}

void GradientColor::Refresh() {
  if (engine::Graphic* g = targetGraphic()) g->SetVerticesDirty();
}

void GradientColor::ModifyMesh(engine::VertexHelper& vh) {
  auto& verts = vh.vertices();
  if (verts.empty() || direction < 0 || direction > 2) return;
  // Starting both corners at zero is what brings the origin into the box: a mesh from x 10 to 50
  // is measured from 0, so its left edge gets weight 0.2, not 0.
  glm::vec2 lo(0.0f), hi(0.0f);
  for (const auto& v : verts) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  const glm::vec2 size = hi - lo;
  for (auto& v : verts) {
    const engine::Color vertical = Lerp(colorBottom, colorTop, Weight(v.position.y, lo.y, size.y, VerticalLevel));
    const engine::Color horizontal = Lerp(colorLeft, colorRight, Weight(v.position.x, lo.x, size.x, HorizontalLevel));
    // For direction 2 the blends are multiplied per channel, so black in either one gives black.
    // The alpha of m is not used below.
    engine::Color m = direction == 0 ? vertical : direction == 1 ? horizontal
                                                                 : engine::Color{vertical.r * horizontal.r,
                                                                                 vertical.g * horizontal.g,
                                                                                 vertical.b * horizontal.b, 1};
    v.color = {Byte(v.color.r / 255.0f * m.r), Byte(v.color.g / 255.0f * m.g), Byte(v.color.b / 255.0f * m.b),
               v.color.a};
  }
}

ORV_TYPE(GradientColor, engine::Component) {
  type.Field("direction", &GradientColor::direction)
      .Doc("0: vertical, 1: horizontal, 2: both; others: no gradient.")
      .Field("VerticalLevel", &GradientColor::VerticalLevel)
      .Doc("Shift of the vertical blend.")
      .Field("colorTop", &GradientColor::colorTop)
      .Doc("Colour at the top.")
      .Field("colorBottom", &GradientColor::colorBottom)
      .Doc("Colour at the bottom.")
      .Field("HorizontalLevel", &GradientColor::HorizontalLevel)
      .Doc("Shift of the horizontal blend.")
      .Field("colorLeft", &GradientColor::colorLeft)
      .Doc("Colour at the left.")
      .Field("colorRight", &GradientColor::colorRight)
      .Doc("Colour at the right.");
}

}  // namespace orv
