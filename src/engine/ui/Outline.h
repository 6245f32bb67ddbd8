// SPDX-License-Identifier: MIT
// An outline around a UI graphic: four shadow copies of its mesh, moved by
// effectDistance diagonally in each direction ((+x, +y), (+x, -y), (-x, +y),
// (-x, -y)), drawn before the graphic. Settings and vertex order as Shadow.
#pragma once

#include "engine/ui/Shadow.h"

namespace orv::engine {

class Outline : public Shadow {
  ORV_COMPONENT(Outline)

 public:
  Outline() = default;
  Outline(const Outline& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  void ModifyMesh(VertexHelper& vh) override;
};

}  // namespace orv::engine
