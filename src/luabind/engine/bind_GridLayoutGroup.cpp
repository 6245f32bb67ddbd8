// SPDX-License-Identifier: MIT
// GridLayoutGroup as scripts see it: its fields come from the type registry.
#include "engine/ui/GridLayoutGroup.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindGridLayoutGroup() {
  Class<engine::GridLayoutGroup>("GridLayoutGroup")
      .Doc("Lays its children out in a grid of equal cells.")
      .Base<engine::Component>();
}

}  // namespace orv::lua
