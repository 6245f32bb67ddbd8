// SPDX-License-Identifier: MIT
// Outline as scripts see it: added by name; its settings are Shadow's.
#include "engine/ui/Outline.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

ORV_ENGINE_BINDING(Outline) {
  Class<engine::Outline>("Outline")
      .Doc("Draws four shifted copies of the UI graphic's mesh behind it, one per diagonal.")
      .Base<engine::Shadow>();
}

}  // namespace orv::lua
