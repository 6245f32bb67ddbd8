// SPDX-License-Identifier: MIT
// Slider as scripts see it: its fields come from the type registry; here what is not a field.
#include "engine/ui/Slider.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindSlider() {
  Class<engine::Slider>("Slider")
      .Doc("A value picked by dragging a handle along a track.")
      .Base<engine::Selectable>()
      .Property("normalizedValue", &engine::Slider::normalizedValue, &engine::Slider::setNormalizedValue)
      .Doc("The value as a fraction of the way from minValue to maxValue.")
      .Method("AddValueChangedListener", +[](engine::Slider& s, Callback cb) {
        cb.SetOwner(&s);
        s.onValueChanged().AddListener([cb](float v) { cb.Invoke({Value(v)}); });
      })
      .Doc("Adds a script function called with the new value.", {"luaFunction"});
}

}  // namespace orv::lua
