// SPDX-License-Identifier: MIT
#include "engine/gfx/Renderer.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace orv::engine {

std::tuple<int, float> Renderer::SortKey() const {
  const float z = transform() ? transform()->position().z : 0.0f;
  return {sortingOrder, -z};
}

ORV_TYPE(Renderer, Component) {
  type.Field("sortingOrder", &Renderer::sortingOrder).Doc("Order within the sorting layer; higher draws later.");
}

}  // namespace orv::engine
