// SPDX-License-Identifier: MIT
// The Lua host: makes sure the script package is in place, builds the one
// Lua state with the native libraries and the client's exposed classes,
// runs the main script file, and gives the rest of the client its ways into
// the scripts (call by module and function name, call and collect results,
// run a string).
//
// An engine component on a scene object that survives scene changes; all
// its state is class-wide. States: no state -> downloading the package
// (initialized false) -> built (initialized true: state, loader and per-frame
// driver present). Initialize always tears down first, so a restart ends with
// a fresh state whose scripts are read again from storage. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/scripting/ArtifactLuaFileUtils.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "luabind/LuaLooper.h"
#include "luabind/State.h"
#include "luabind/Value.h"

namespace orv {

class Lua : public engine::Component {
  ORV_COMPONENT(Lua)

 public:
  // The host component; set when the engine creates it (Initialize creates a
  // "Lua" object kept across scenes when there is none).
  static Lua* instance;
  // The script package is in place and the state is being or has been built.
  static bool initialized;
  // The one state; null before the first build and after teardown.
  static std::unique_ptr<lua::State> luaState;
  // The per-frame driver on the host's object.
  static engine::Handle<lua::LuaLooper> luaLooper;
  // The main module name ("LuaArtifact"; the boot component overwrites it).
  static std::string luaMainScriptName;
  // The loader in use while a state is built.
  static std::unique_ptr<ArtifactLuaFileUtils> loader;

  // Tears down any previous state and gets the script package: at once from
  // the packaged files when ScriptPackage::LoadFromStreamingAsset() is true,
  // else through the installed script package updater.
  static void Initialize();
  // Builds the state and runs "Logic/" + luaMainScriptName (the download's
  // continuation). Errors of the main file are logged with their traceback.
  static void InitializeCallback();

  // Calls the global function module.func with the arguments. Does nothing
  // when there is no state, before initialisation, or when there is no such
  // function (silently). A script error propagates as lua::ScriptError.
  static void DoFunction(const std::string& module, const std::string& func, const lua::Args& args = {});
  // As DoFunction, returning the function's results; nothing in the three
  // cases above.
  static std::optional<lua::Args> LazyDoFunction(const std::string& module, const std::string& func,
                                                 const lua::Args& args = {});
  // Runs script text with the chunk name "LuaState" (errors propagate).
  static void DoString(const std::string& code);
  // A full garbage-collection cycle of the runtime.
  static void MemoryCollect();

  // Disposes of the state and the per-frame driver.
  static void Teardown();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace orv
