// SPDX-License-Identifier: MIT
// InputField as scripts see it: its fields come from the type registry; here what is not a field.
#include "engine/ui/InputField.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindInputField() {
  Class<engine::InputField>("InputField")
      .Doc("An editable text with caret, selection, content checks and the IME.")
      .Base<engine::Selectable>()
      .Method("ActivateInputField", &engine::InputField::ActivateInputField)
      .Doc("Starts editing (next frame).")
      .Method("DeactivateInputField", &engine::InputField::DeactivateInputField)
      .Doc("Stops editing.")
      .Property("isFocused", &engine::InputField::isFocused)
      .Doc("True while it is being edited.")
      .Method("AddEndEditListener", +[](engine::InputField& f, Callback cb) {
        cb.SetOwner(&f);
        f.onEndEdit().AddListener([cb](std::string s) { cb.Invoke({Value(s)}); });
      })
      .Doc("Adds a script function called with the text when editing ends.", {"luaFunction"});
}

}  // namespace orv::lua
