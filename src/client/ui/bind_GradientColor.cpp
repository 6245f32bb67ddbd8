// SPDX-License-Identifier: MIT
// GradientColor as scripts see it: its colours and levels are registry
// fields; Refresh rebuilds the graphic after a change.
#include "client/ui/GradientColor.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(GradientColor) {
  orv::lua::Class<orv::GradientColor>("GradientColor")
      .Base<orv::engine::Component>()
      .Doc("A colour gradient over the UI graphic on the same object.")
      .Method("Refresh", &orv::GradientColor::Refresh)
      .Doc("Rebuilds the graphic's mesh with the current settings.");
}
