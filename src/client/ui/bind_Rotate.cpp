// SPDX-License-Identifier: MIT
// Rotate as scripts see it: added by name; its angles are a registry field.
#include "client/ui/Rotate.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(Rotate) {
  orv::lua::Class<orv::Rotate>("Rotate")
      .Base<orv::engine::Component>()
      .Doc("Spins its object about the y axis, 100 degrees per second.");
}
