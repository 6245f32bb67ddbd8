// SPDX-License-Identifier: MIT
// UINewbieTutorial as scripts see it: a marker, found with GetComponent.
#include "client/ui/UINewbieTutorial.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(UINewbieTutorial) {
  orv::lua::Class<orv::UINewbieTutorial>("UINewbieTutorial")
      .Base<orv::engine::Component>()
      .Doc("Marks an object of the newcomers' tutorial; no behaviour of its own.");
}
