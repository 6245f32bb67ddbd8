// SPDX-License-Identifier: MIT
// Dropdown as scripts see it: its fields come from the type registry; here what is not a field.
#include "engine/ui/Dropdown.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindDropdown() {
  Class<engine::Dropdown>("Dropdown")
      .Doc("A control showing one of its options; a click opens a list to pick from.")
      .Base<engine::Selectable>()
      .Method("Show", &engine::Dropdown::Show)
      .Doc("Opens the option list.")
      .Method("Hide", &engine::Dropdown::Hide)
      .Doc("Closes the option list.")
      .Method("ClearOptions", &engine::Dropdown::ClearOptions)
      .Doc("Removes every option.");
}

}  // namespace orv::lua
