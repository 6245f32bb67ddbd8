// SPDX-License-Identifier: MIT
// Renderer as scripts see it: the sorting layer (by id or name) and the
// order in layer, shared by every renderer.
#include "engine/gfx/Renderer.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::Renderer;

void BindRenderer() {
  Class<Renderer>("Renderer")
      .Base<engine::Component>()
      .Property("sortingOrder", &Renderer::sortingOrder)
      .Property("sortingLayerID", &Renderer::sortingLayerID, &Renderer::setSortingLayerID)
      .Property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::setSortingLayerName);
}

}  // namespace orv::lua
