// SPDX-License-Identifier: MIT
// Artifact as scripts see it: Restart, Quit, OnApplicationPause, the main
// module name (per instance, read and write) and the boot stage (read only).
#include "client/boot/Artifact.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(Artifact) {
  using orv::Artifact;
  orv::lua::Class<Artifact>("Artifact")
      .Base<orv::engine::Component>()
      .Static("Restart", &Artifact::Restart)
      .Static("Quit", &Artifact::Quit)
      .Method("OnApplicationPause", +[](Artifact& a, bool pause) { a.OnApplicationPause(pause); })
      .Property("luaEntryName", &Artifact::luaEntryName)
      .StaticProperty("state", +[] { return static_cast<int>(Artifact::state()); })
      .Enum<Artifact::EState>("EState", {{"None", Artifact::EState::None},
                                         {"Initializing", Artifact::EState::Initializing},
                                         {"RMSInitializing", Artifact::EState::RMSInitializing},
                                         {"LuaInitializing", Artifact::EState::LuaInitializing},
                                         {"HotfixRunning", Artifact::EState::HotfixRunning},
                                         {"Over", Artifact::EState::Over}});
}
