// SPDX-License-Identifier: MIT
// Artifact as scripts see it: Restart, Quit, OnApplicationPause, the main
// module name (per instance, read and write) and the boot stage (read only).
#include "client/boot/Artifact.h"
#include "luabind/Class.h"

// Exposes the boot component to Lua through one chained registration. Restart and Quit are
// class-wide, while OnApplicationPause and luaEntryName need an instance. Awake copies
// luaEntryName into Lua::luaMainScriptName, so writing it later does not by itself switch the
// running module.
ORV_LUA_BINDING(Artifact) {
  using orv::Artifact;
  // Each Doc describes the entry just before it, the first one the class, so keep the pairs
  // together. The stage reaches scripts as a plain integer, HotfixRunning as 4, to compare with
  // EState.
  orv::lua::Class<Artifact>("Artifact")
      .Doc("The boot component: its stage machine runs the start-up and then the main script.")
      .Base<orv::engine::Component>()
      .Static("Restart", &Artifact::Restart)
      .Doc("Releases every bundle and runs the boot stages again.")
      .Static("Quit", &Artifact::Quit)
      .Doc("Ends the application.")
      .Method("OnApplicationPause", +[](Artifact& a, bool pause) { a.OnApplicationPause(pause); })
      .Doc("Passes a pause or resume to the main script.", {"pause"})
      .Property("luaEntryName", &Artifact::luaEntryName)
      .Doc("The main script module name.")
      .StaticProperty("state", +[] { return static_cast<int>(Artifact::state()); })
      .Doc("The boot stage (Artifact.EState).")
      .Enum<Artifact::EState>("EState", {{"None", Artifact::EState::None},
                                         {"Initializing", Artifact::EState::Initializing},
                                         {"RMSInitializing", Artifact::EState::RMSInitializing},
                                         {"LuaInitializing", Artifact::EState::LuaInitializing},
                                         {"HotfixRunning", Artifact::EState::HotfixRunning},
                                         {"Over", Artifact::EState::Over}})
      .Doc("Boot stages in order.");
}
