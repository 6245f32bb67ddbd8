// SPDX-License-Identifier: MIT
// A drop shadow under a UI graphic (usually a text): a copy of the mesh,
// moved by effectDistance (local units, y up: (1, -1) is one unit right and
// down) and filled with effectColor, drawn before the graphic.
//
// The copies go in front of the graphic's own vertices in the mesh, so a
// modifier that addresses characters by vertex index (4i .. 4i + 3) must run
// before the shadow, or build its mesh itself (as the rich-text widgets do).
// Quads the graphic does not draw (alpha 0: tag characters, spaces) stay
// invisible in the copy.
#pragma once

#include <glm/glm.hpp>

#include "engine/gfx/Color.h"
#include "engine/ui/BaseMeshEffect.h"

namespace orv::engine {

class Shadow : public BaseMeshEffect {
  ORV_COMPONENT(Shadow)

 public:
  Shadow() = default;
  Shadow(const Shadow& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  const Color& effectColor() const { return effectColor_; }
  void setEffectColor(const Color& c);
  // [Unit: local units]
  glm::vec2 effectDistance() const { return effectDistance_; }
  void setEffectDistance(glm::vec2 d);
  // The copy's alpha is the effect colour's times the vertex's own.
  bool useGraphicAlpha() const { return useGraphicAlpha_; }
  void setUseGraphicAlpha(bool v);

  void ModifyMesh(VertexHelper& vh) override;

 protected:
  // Puts one copy of the mesh per offset in front of the mesh, in order.
  void AddCopies(VertexHelper& vh, const glm::vec2* offsets, int count) const;

  Color effectColor_{0, 0, 0, 0.5f};
  glm::vec2 effectDistance_{1, -1};
  bool useGraphicAlpha_ = true;
};

}  // namespace orv::engine
