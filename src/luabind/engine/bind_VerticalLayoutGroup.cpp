// SPDX-License-Identifier: MIT
// VerticalLayoutGroup as scripts see it: its fields come from the type registry.
#include "engine/ui/VerticalLayoutGroup.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindVerticalLayoutGroup() {
  Class<engine::VerticalLayoutGroup>("VerticalLayoutGroup")
      .Doc("Lays its children out in a column.")
      .Base<engine::Component>();
}

}  // namespace orv::lua
