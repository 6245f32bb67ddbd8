// SPDX-License-Identifier: MIT
// HorizontalLayoutGroup as scripts see it: its fields come from the type registry.
#include "engine/ui/HorizontalLayoutGroup.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindHorizontalLayoutGroup() {
  Class<engine::HorizontalLayoutGroup>("HorizontalLayoutGroup")
      .Doc("Lays its children out in a row.")
      .Base<engine::Component>();
}

}  // namespace orv::lua
