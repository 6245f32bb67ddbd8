// SPDX-License-Identifier: MIT
// GameObject as scripts see it: creation, Find, activation, components by type name.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using namespace orv::engine;

// Lets scripts create, find and switch scene objects and attach components named by string.
// Creation goes through the running engine, and component creation through the type registry, so
// this binding needs no list of component types. Objects and components are returned as raw
// pointers, which carry no ownership to the script.
ORV_ENGINE_BINDING(GameObject) {
  // New is registered twice under one name, without and with a string argument; the second has an
  // empty Doc text and adds only its parameter name.
  Class<GameObject>("GameObject")
      .Doc("A scene object: a transform, components and children.")
      .Base<Object>()
      .Static("New", +[]() -> GameObject* { return RunningEngine().CreateGameObject(); })
      .Doc("A new scene object (named \"GameObject\" unless a name is given).")
      .Static("New", +[](std::string name) -> GameObject* { return RunningEngine().CreateGameObject(std::move(name)); })
      .Doc("", {"name"})
      .Static("Find", +[](std::string name) -> GameObject* { return GameObject::Find(name); })
      .Doc("The first active scene object with that name, or nil.", {"name"})
      .Property("transform", &GameObject::transform)
      .Doc("The object's transform.")
      .Property("activeSelf", &GameObject::activeSelf)
      .Doc("The object's own active flag.")
      .Property("activeInHierarchy", &GameObject::activeInHierarchy)
      .Doc("Active, and every parent active too.")
      .Method("SetActive", &GameObject::SetActive)
      .Doc("Activates or deactivates the object.", {"value"})
      .Method("GetComponent", +[](GameObject& go, std::string typeName) -> Component* {
        // Passes the type name straight on; a type that is absent comes back as nil.
        return go.GetComponent(typeName);
      })
      .Doc("The first component of that type name on the object, or nil.", {"type"})
      // By type name ("Camera", "LuaBehaviour", ...); nil for a type that
      // cannot be created by name.
      .Method("AddComponent", +[](GameObject& go, std::string typeName) -> Component* {
        // The new component is held here by an owning pointer until an object takes it over.
        auto c = TypeRegistry::Create(typeName);
        // Ownership moves into the object, so the result has to be what Attach returns, c having
        // been moved from. A null c skips Attach and gives nil.
        return c ? go.Attach(std::move(c)) : nullptr;
      })
      .Doc("Adds a component by type name (\"Camera\", \"LuaBehaviour\", ...); nil for a type that cannot be created by name.", {"type"});

}

}  // namespace orv::lua
