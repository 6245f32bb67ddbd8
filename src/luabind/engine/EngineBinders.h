// SPDX-License-Identifier: MIT
// What the engine's bind files share.
//
// Adding the script face of an engine class Foo:
//   1. src/luabind/engine/bind_Foo.cpp:
//        #include "luabind/Class.h"
//        #include "luabind/engine/EngineBinders.h"
//        namespace orv::lua {
//        ORV_ENGINE_BINDING(Foo) {
//          Class<engine::Foo>("Foo").Base<engine::Component>().Method(...);
//        }
//        }  // namespace orv::lua
//   2. one line in BindEngineClasses (EngineBindings.cpp):  ORV_BIND_ENGINE_CLASS(Foo);
// Fields declared in Foo's ORV_TYPE block become properties by themselves;
// list only what the fields do not give (methods, computed values).
#pragma once

#include <stdexcept>

#include "engine/core/Engine.h"

namespace orv::lua {

// Defines the binder of one engine class (inside namespace orv::lua).
#define ORV_ENGINE_BINDING(Name) void Bind##Name()

// Declares and calls a binder; one line per engine class in BindEngineClasses.
#define ORV_BIND_ENGINE_CLASS(Name) \
  do {                              \
    void Bind##Name();              \
    Bind##Name();                   \
  } while (0)

// The running engine; raises (as a script error, through the binding's
// exception boundary) when there is none.
inline engine::Engine& RunningEngine() {
  if (!engine::Engine::Exists()) throw std::runtime_error("the engine is not running");
  return engine::Engine::Get();
}

}  // namespace orv::lua
