// SPDX-License-Identifier: MIT
// Object as scripts see it: name and identity, Instantiate, Destroy, DontDestroyOnLoad.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using namespace orv::engine;

// Gives scripts the shared name and identity of engine objects and forwards creation and
// destruction to the running engine. The lambdas hold no state; they check the pointer and pass it
// on. A null object is treated in two ways: Instantiate throws, while Destroy and
// DontDestroyOnLoad do nothing. Overloads share a script name and differ in their argument count.
ORV_ENGINE_BINDING(Object) {
  Class<Object>("Object")
      .Doc("The base of every engine object: its name and identity; creating and destroying objects.")
      .Property("name", &Object::name, &Object::setName)
      .Doc("The object's name.")
      .Method("GetInstanceID", &Object::GetInstanceID)
      .Doc("A number unique to this object for the run.")
      .Static("Instantiate", +[](GameObject* original) -> GameObject* {
        if (!original) throw std::runtime_error("Instantiate: the object to copy is nil");
        return RunningEngine().Instantiate(original);
      })
      .Doc("A copy of a scene object and everything below it (optionally under a parent).", {"original"})
      .Static("Instantiate", +[](GameObject* original, Transform* parent) -> GameObject* {
        // Only the original is checked; a null parent goes on to the engine as it is.
        if (!original) throw std::runtime_error("Instantiate: the object to copy is nil");
        return RunningEngine().Instantiate(original, parent);
      })
      .Doc("", {"original", "parent"})
      .Static("Destroy", +[](Object* o) {
        // Without a delay argument, the engine's own default applies.
        if (o) RunningEngine().Destroy(o);
      })
      .Doc("Destroys an object at the end of the frame (or after delay seconds); handles to it then read as nil.", {"obj"})
      .Static("Destroy", +[](Object* o, double delay) {
        // The delay is in seconds and is passed on unchecked, zero and negative values included.
        if (o) RunningEngine().Destroy(o, delay);
      })
      .Doc("", {"obj", "t"})
      .Static("DontDestroyOnLoad", +[](GameObject* go) {
        if (go) RunningEngine().DontDestroyOnLoad(go);
      })
      .Doc("Keeps a scene object across scene changes.", {"target"});

}

}  // namespace orv::lua
