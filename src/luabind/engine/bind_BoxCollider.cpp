// SPDX-License-Identifier: MIT
// BoxCollider as scripts see it: its type entry's fields (center, size,
// isTrigger) as properties; scripts add one with go:AddComponent("BoxCollider")
// so that a camera's PhysicsRaycaster finds the object under the pointer.
#include "engine/physics/BoxCollider.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

ORV_ENGINE_BINDING(BoxCollider) {
  Class<engine::BoxCollider>("BoxCollider")
      .Doc("A box in its object's local space that ray casts from the cameras hit (pointer events on world objects).")
      .Base<engine::Component>();
}

}  // namespace orv::lua
