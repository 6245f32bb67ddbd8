// SPDX-License-Identifier: MIT
// ToggleGroup as scripts see it: its fields come from the type registry; here what is not a field.
#include "engine/ui/Toggle.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindToggleGroup() {
  Class<engine::ToggleGroup>("ToggleGroup")
      .Doc("Keeps at most one of its toggles on.")
      .Base<engine::Component>()
      .Method("AnyTogglesOn", &engine::ToggleGroup::AnyTogglesOn)
      .Doc("True when one of its toggles is on.")
      .Method("SetAllTogglesOff", +[](engine::ToggleGroup& g) { g.SetAllTogglesOff(true); })
      .Doc("Switches every toggle off.");
}

}  // namespace orv::lua
