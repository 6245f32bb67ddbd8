// SPDX-License-Identifier: MIT
// Renderer as scripts see it: beyond its fields (sortingOrder,
// sortingLayerID), the sorting layer by name.
#include "engine/gfx/Renderer.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::Renderer;

void BindRenderer() {
  Class<Renderer>("Renderer")
      .Doc("A component that draws in the world, sorted by layer, order in layer and depth.")
      .Base<engine::Component>()
      .Property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::setSortingLayerName)
      .Doc("The sorting layer by name; an unknown name is refused with a warning.");
}

}  // namespace orv::lua
