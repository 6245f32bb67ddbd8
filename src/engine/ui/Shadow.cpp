// SPDX-License-Identifier: MIT
#include "engine/ui/Shadow.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"

namespace orv::engine {

// Rebuilds a graphic's mesh with recoloured, shifted copies placed ahead of the original, and
// marks the effect dirty whenever a setting changes.
void Shadow::setEffectColor(const Color& c) {
  effectColor_ = c;
  SetDirty();
}

void Shadow::setEffectDistance(glm::vec2 d) {
  effectDistance_ = d;
  SetDirty();
}

void Shadow::setUseGraphicAlpha(bool v) {
  useGraphicAlpha_ = v;
  SetDirty();
}

void Shadow::AddCopies(VertexHelper& vh, const glm::vec2* offsets, int count) const {
  // Real copies, not references: the helper's own arrays are cleared and refilled below.
  const std::vector<UIVertex> own = vh.vertices();
  const std::vector<int> ownIdx = vh.indices();
  if (own.empty() || count <= 0) return;
  const glm::u8vec4 ec = UIVertex::Bytes(effectColor_);
  auto& verts = vh.vertices();
  auto& idx = vh.indices();
  verts.clear();
  idx.clear();
  verts.reserve(own.size() * static_cast<size_t>(count + 1));
  idx.reserve(ownIdx.size() * static_cast<size_t>(count + 1));
  const int n = static_cast<int>(own.size());
  // The last round, k == count, appends the original unchanged, so it is drawn over its copies.
  for (int k = 0; k <= count; ++k) {
    const int base = k * n;
    for (UIVertex v : own) {
      if (k < count) {
        v.position += offsets[k];
        // With both alphas at 128 the copy gets 128 * 128 / 255 = 64. Without useGraphicAlpha_ the
        // effect's alpha is used whole, except on invisible vertices.
        const uint8_t a = useGraphicAlpha_ ? static_cast<uint8_t>(ec.a * v.color.a / 255) : (v.color.a ? ec.a : 0);
        v.color = {ec.r, ec.g, ec.b, a};
      }
      verts.push_back(v);
    }
    // Indices are shifted to each copy's vertices: with 4 per copy, index 2 becomes 6 in the
    // second.
    for (int i : ownIdx) idx.push_back(base + i);
  }
}

void Shadow::ModifyMesh(VertexHelper& vh) { AddCopies(vh, &effectDistance_, 1); }

ORV_TYPE(Shadow, Component) {
  type.Field("effectColor", &Shadow::effectColor, &Shadow::setEffectColor)
      .Doc("Colour of the shadow.")
      .Field("effectDistance", &Shadow::effectDistance, &Shadow::setEffectDistance)
      .Doc("How far the shadow is moved (x right, y up).")
      .Field("useGraphicAlpha", &Shadow::useGraphicAlpha, &Shadow::setUseGraphicAlpha)
      .Doc("Whether the shadow fades with the graphic's own alpha.");
}

}  // namespace orv::engine
