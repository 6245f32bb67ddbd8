// SPDX-License-Identifier: MIT
// ScrollRect as scripts see it: its fields come from the type registry; here what is not a field.
#include "engine/ui/ScrollRect.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindScrollRect() {
  Class<engine::ScrollRect>("ScrollRect")
      .Doc("A view onto a larger content that the pointer drags and the wheel scrolls.")
      .Base<engine::Component>()
      .Property("normalizedPosition", +[](const engine::ScrollRect& s) { return const_cast<engine::ScrollRect&>(s).normalizedPosition(); }, &engine::ScrollRect::setNormalizedPosition)
      .Doc("The scroll position, (0, 0) bottom-left to (1, 1) top-right.")
      .Property("velocity", &engine::ScrollRect::velocity, &engine::ScrollRect::setVelocity)
      .Doc("The gliding speed in units per second.")
      .Method("StopMovement", &engine::ScrollRect::StopMovement)
      .Doc("Stops the gliding.");
}

}  // namespace orv::lua
