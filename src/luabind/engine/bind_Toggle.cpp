// SPDX-License-Identifier: MIT
// Toggle as scripts see it: its fields come from the type registry; here what is not a field.
#include "engine/ui/Toggle.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindToggle() {
  Class<engine::Toggle>("Toggle")
      .Doc("An on/off control, optionally one of a group.")
      .Base<engine::Selectable>()
      .Method("AddValueChangedListener", +[](engine::Toggle& t, Callback cb) {
        cb.SetOwner(&t);
        t.onValueChanged().AddListener([cb](bool on) { cb.Invoke({Value(on)}); });
      })
      .Doc("Adds a script function called with the new state.", {"luaFunction"});
}

}  // namespace orv::lua
