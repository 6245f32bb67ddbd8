// SPDX-License-Identifier: MIT
// Canvas as scripts see it: sortingOrder, referenceResolution and
// matchWidthOrHeight are registry fields; here the scale it draws at.
#include "engine/ui/Canvas.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindCanvas() {
  using engine::Canvas;
  Class<Canvas>("Canvas")
      .Doc("The root of a UI tree, drawn over the world in its own pass.")
      .Base<engine::Component>()
      .Property("scaleFactor", &Canvas::scaleFactor)
      .Doc("The scale it draws at, from the reference resolution and the screen.");
}

}  // namespace orv::lua
