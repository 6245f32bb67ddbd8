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
      .Base<engine::Transform>()
      .Method("StretchToParent", &RectTransform::StretchToParent);
}

}  // namespace orv::lua
