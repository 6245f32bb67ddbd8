// SPDX-License-Identifier: MIT
// RectTransform as scripts see it: its anchors, pivot, size and position are
// registry fields; here stretching to the parent.
#include "engine/ui/RectTransform.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindRectTransform() {
  using engine::RectTransform;
  Class<RectTransform>("RectTransform")
      .Doc("The rectangle a UI element fills, placed by anchors, pivot and offsets.")
      .Base<engine::Transform>()
      .Method("StretchToParent", &RectTransform::StretchToParent)
      .Doc("Fills the parent's rectangle exactly.");
}

}  // namespace orv::lua
