// SPDX-License-Identifier: MIT
// LayoutElement as scripts see it: its fields come from the type registry.
#include "engine/ui/LayoutElement.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindLayoutElement() {
  Class<engine::LayoutElement>("LayoutElement")
      .Doc("Overrides the layout sizes of its object.")
      .Base<engine::Component>();
}

}  // namespace orv::lua
