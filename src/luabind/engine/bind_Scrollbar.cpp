// SPDX-License-Identifier: MIT
// Scrollbar as scripts see it: its fields come from the type registry.
#include "engine/ui/Scrollbar.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindScrollbar() {
  Class<engine::Scrollbar>("Scrollbar")
      .Doc("A scroll position shown and set by a handle on a track.")
      .Base<engine::Selectable>();
}

}  // namespace orv::lua
