// SPDX-License-Identifier: MIT
// Coroutine as scripts see it: the handle of a started routine, to wait for
// its end (poll isDone, e.g. with coroutine.step() in a script routine) or to
// stop it with component:StopCoroutine(handle).
#include "engine/core/Routine.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

ORV_ENGINE_BINDING(Coroutine) {
  Class<engine::Coroutine>("Coroutine")
      .Doc("The handle of a routine started on a component.")
      .Property("isDone", &engine::Coroutine::IsDone)
      .Doc("True once the routine has ended (run to its end, failed or been stopped).");
}

}  // namespace orv::lua
