// SPDX-License-Identifier: MIT
// LuaBehaviour as scripts see it: no members (only the identity comparison of
// two components); scripts add one by name with go:AddComponent("LuaBehaviour").
#include "client/scripting/LuaBehaviour.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(LuaBehaviour) {
  orv::lua::Class<orv::LuaBehaviour>("LuaBehaviour")
      .Base<orv::engine::Component>()
      .Doc("Gives a scene object its own script module, named after the object (\"UI_\" becomes \"UI\", \"(Clone)\" is dropped).");
}
