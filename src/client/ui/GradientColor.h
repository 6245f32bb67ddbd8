// SPDX-License-Identifier: MIT
// A colour gradient over a UI graphic (a mesh effect): each vertex colour is
// multiplied by a vertical blend from colorBottom to colorTop (direction 0),
// a horizontal blend from colorLeft to colorRight (1), or both (2); any
// other direction leaves the colours alone. The blends run over the mesh's
// bounding box, which always includes the local origin (the pivot);
// VerticalLevel and HorizontalLevel shift them (added to the position's
// fraction, then clamped to 0..1). Alpha stays the vertex's own.
#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/gfx/Color.h"
#include "engine/ui/BaseMeshEffect.h"

namespace orv {

class GradientColor final : public engine::BaseMeshEffect {
  ORV_COMPONENT(GradientColor)

 public:
  GradientColor() = default;
  GradientColor(const GradientColor& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  int32_t direction = 2;
  float VerticalLevel = 0;
  engine::Color colorTop = engine::Color::White();
  engine::Color colorBottom = engine::Color::Black();
  float HorizontalLevel = 0;
  engine::Color colorLeft{1, 0, 0, 1};
  engine::Color colorRight{0, 0, 1, 1};

  // The graphic on this object, found when first needed.
  engine::Graphic* targetGraphic();
  // Rebuilds the graphic's mesh (after changing a setting).
  void Refresh();

  void ModifyMesh(engine::VertexHelper& vh) override;

 private:
  engine::Handle<engine::Graphic> graphic_;
};

}  // namespace orv
