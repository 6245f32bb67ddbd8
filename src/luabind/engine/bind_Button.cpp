// SPDX-License-Identifier: MIT
// Button as scripts see it: its fields come from the type registry; here what is not a field.
#include "engine/ui/Button.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindButton() {
  Class<engine::Button>("Button")
      .Doc("A control that raises its click on a left click or Return.")
      .Base<engine::Selectable>()
      .Method("AddClickListener", +[](engine::Button& b, Callback cb) {
        cb.SetOwner(&b);
        b.onClick().AddListener([cb] { cb.Invoke(); });
      })
      .Doc("Adds a script function called on every click.", {"luaFunction"})
      .Method("RemoveAllListeners", +[](engine::Button& b) { b.onClick().RemoveAllListeners(); })
      .Doc("Removes every click listener.");
}

}  // namespace orv::lua
