// SPDX-License-Identifier: MIT
// Routine as scripts see it: a piece of native work handed out not yet
// started (OrvResource.CheckVersionCoroutine gives one). A script starts it
// with component:StartCoroutine(routine), once.
#include "engine/core/Routine.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

ORV_ENGINE_BINDING(Routine) {
  Class<engine::Routine>("Routine")
      .Doc("Native work not yet started: start it with component:StartCoroutine(routine), once.")
      .Property("isStarted", +[](const engine::Routine& r) { return !r.valid(); })
      .Doc("True once it has been handed to StartCoroutine.");
}

}  // namespace orv::lua
