// SPDX-License-Identifier: MIT
// RectMask2D as scripts see it: added by name; it clips what is below it.
#include "engine/ui/RectMask2D.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindRectMask2D() { Class<engine::RectMask2D>("RectMask2D")
      .Doc("Clips the UI elements below it to its rectangle.")
      .Base<engine::Component>(); }

}  // namespace orv::lua
