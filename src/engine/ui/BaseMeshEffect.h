// SPDX-License-Identifier: MIT
// Base of components that edit the mesh of the graphic on their object
// (outlines, shadows, gradients): enabling, disabling or changing the effect
// marks the graphic's mesh dirty, and ModifyMesh runs after the graphic has
// built it, in component order.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

namespace orv::engine {

class BaseMeshEffect : public Component, public IMeshModifier {
 public:
  BaseMeshEffect() = default;
  BaseMeshEffect(const BaseMeshEffect& other) = default;

  // The graphic on the same object; nullptr when there is none.
  Graphic* graphic() const;
  // Call after changing a setting of the effect.
  void SetDirty();

  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
};

}  // namespace orv::engine
