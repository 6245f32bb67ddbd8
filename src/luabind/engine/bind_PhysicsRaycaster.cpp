// SPDX-License-Identifier: MIT
// PhysicsRaycaster as scripts see it: put one beside a camera and the box
// colliders it draws become event targets (eventMask, from its type entry,
// limits the layers).
#include "engine/ui/PhysicsRaycaster.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

ORV_ENGINE_BINDING(PhysicsRaycaster) {
  Class<engine::PhysicsRaycaster>("PhysicsRaycaster")
      .Doc("Lets the event system hit the box colliders its camera draws, under the UI.")
      .Base<engine::Component>();
}

}  // namespace orv::lua
