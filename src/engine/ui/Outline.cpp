// SPDX-License-Identifier: MIT
#include "engine/ui/Outline.h"

#include "engine/core/TypeRegistry.h"

namespace orv::engine {

// Passes AddCopies one offset for each sign combination of effectDistance, so (2, -2) gives the
// same four corners as (2, 2).
void Outline::ModifyMesh(VertexHelper& vh) {
  const glm::vec2 d = effectDistance_;
  const glm::vec2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
  AddCopies(vh, offsets, 4);
}

ORV_TYPE(Outline, Shadow) {}

}  // namespace orv::engine
