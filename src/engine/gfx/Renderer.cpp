// SPDX-License-Identifier: MIT
#include "engine/gfx/Renderer.h"

#include "engine/core/Transform.h"

namespace orv::engine {

std::tuple<int, float> Renderer::SortKey() const {
  const float z = transform() ? transform()->position().z : 0.0f;
  return {sortingOrder, -z};
}

}  // namespace orv::engine
