// SPDX-License-Identifier: MIT
// UIRaycastOverDetection as scripts see it: its field maskRectTransform
// (from the type registry), added with go:AddComponent("UIRaycastOverDetection").
#include "client/ui/UIRaycastOverDetection.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(UIRaycastOverDetection) {
  orv::lua::Class<orv::UIRaycastOverDetection>("UIRaycastOverDetection")
      .Base<orv::engine::Component>()
      .Doc("A click-through mask: the overlay takes touches everywhere but on maskRectTransform.");
}
