// SPDX-License-Identifier: MIT
// Selectable as scripts see it: its fields come from the type registry; here what is not a field.
#include "engine/ui/Selectable.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindSelectable() {
  Class<engine::Selectable>("Selectable")
      .Doc("Base of the UI controls: interactable, focus, state tints and arrow-key navigation.")
      .Base<engine::Component>()
      .Method("Select", &engine::Selectable::Select)
      .Doc("Gives it the keyboard focus.")
      .Method("IsInteractable", &engine::Selectable::IsInteractable)
      .Doc("True when it and every canvas group above let it react to input.");
}

}  // namespace orv::lua
