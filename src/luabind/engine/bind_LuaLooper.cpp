// SPDX-License-Identifier: MIT
// LuaLooper as scripts see it: the per-frame driver, with Component's members only.
#include "luabind/Class.h"
#include "luabind/LuaLooper.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using namespace orv::engine;

ORV_ENGINE_BINDING(LuaLooper) {
  Class<LuaLooper>("LuaLooper").Base<Component>()
      .Doc("The component that runs the per-frame beats and script routines.");

}

}  // namespace orv::lua
