// SPDX-License-Identifier: MIT
// Shadow as scripts see it: added by name; its settings are registry fields.
#include "engine/ui/Shadow.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

ORV_ENGINE_BINDING(Shadow) {
  Class<engine::Shadow>("Shadow")
      .Doc("Draws a shifted copy of the UI graphic's mesh behind it, in one colour.")
      .Base<engine::Component>();
}

}  // namespace orv::lua
