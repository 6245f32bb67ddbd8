// SPDX-License-Identifier: MIT
// Canvas as scripts see it: sortingOrder, referenceResolution and
// matchWidthOrHeight are registry fields; here the scale it draws at.
#include "engine/ui/Canvas.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindCanvas() {
  using engine::Canvas;
  Class<Canvas>("Canvas").Base<engine::Component>().Property("scaleFactor", &Canvas::scaleFactor);
}

}  // namespace orv::lua
