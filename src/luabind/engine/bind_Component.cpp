// SPDX-License-Identifier: MIT
// Component as scripts see it: its object and transform; its fields (enabled) come from the
// type registry.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using namespace orv::engine;

ORV_ENGINE_BINDING(Component) {
  Class<Component>("Component")
      .Doc("A part of a scene object that the engine calls during the frame.")
      .Base<Object>()
      .Property("gameObject", &Component::gameObject)
      .Doc("The scene object the component is attached to.")
      .Property("transform", &Component::transform)
      .Doc("The transform of that object.")
      .Property("isActiveAndEnabled", &Component::isActiveAndEnabled)
      .Doc("Enabled, on an object active in the hierarchy.")
      .Method("GetComponent", +[](Component& c, std::string typeName) -> Component* {
        return c.gameObject() ? c.gameObject()->GetComponent(typeName) : nullptr;
      })
      .Doc("The first component of that type name on the same object, or nil.", {"type"});

}

}  // namespace orv::lua
