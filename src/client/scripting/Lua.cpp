// SPDX-License-Identifier: MIT
#include "client/scripting/Lua.h"

#include "client/core/ProjectSetting.h"
#include "client/scripting/ScriptPackage.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace orv {

using engine::Log;

// Owns the script runtime through class-wide state. Initialize tears down the old state, then
// reaches InitializeCallback either directly or when the updater calls back, and that builds the
// state, attaches the driver and runs the main file. The entry points for calls check both
// luaState and initialized, so they do nothing in between.
Lua* Lua::instance = nullptr;
bool Lua::initialized = false;
std::unique_ptr<lua::State> Lua::luaState;
engine::Handle<lua::LuaLooper> Lua::luaLooper;
std::string Lua::luaMainScriptName = "LuaArtifact";
std::unique_ptr<ArtifactLuaFileUtils> Lua::loader;

// The first component becomes the host; a later one leaves it in place, and its OnDestroy returns
// before the teardown.
void Lua::Awake() {
  if (!instance) instance = this;
}

void Lua::OnDestroy() {
  if (instance != this) return;
  Teardown();
  instance = nullptr;
}

void Lua::Teardown() {
  if (auto* looper = luaLooper.get()) {
    // The driver holds a bare pointer to the state, so it is detached before the state is freed
    // below.
    looper->SetState(nullptr);
    if (engine::Engine::Exists()) engine::Engine::Get().Destroy(looper);
  }
  luaLooper.reset();
  luaState.reset();
  // Assets only the closed state held (a restart's old scripts) go with it.
  engine::Resources::UnloadUnusedAssets();
  // A driver still attached to the host's object goes too.
  if (instance && instance->gameObject()) {
    for (const auto& c : instance->gameObject()->components()) {
      // The pending check skips the driver already handed to Destroy above.
      if (auto* looper = dynamic_cast<lua::LuaLooper*>(c.get()); looper && !looper->IsDestroyPending()) {
        looper->SetState(nullptr);
        engine::Engine::Get().Destroy(looper);
      }
    }
  }
}

void Lua::Initialize() {
  if (!instance && engine::Engine::Exists()) {
    auto* go = engine::GameObject::Create("Lua");
    engine::Engine::Get().DontDestroyOnLoad(go);
    go->AddComponent<Lua>();
  }
  Teardown();
  // Keeps callers out until the package is in place.
  initialized = false;

  // Gives "<Project_FTP_DirNo>/<version>/LuaScripts/", used only by the updater path.
  const std::string url =
      std::string(ProjectSetting::Project_FTP_DirNo) + "/" + ScriptPackage::resourceVersion() + "/" + "LuaScripts/";
  if (ScriptPackage::LoadFromStreamingAsset()) {
    InitializeCallback();
    return;
  }
  const auto updater = ScriptPackage::updater();
  ScriptPackageRequest request;
  request.url = url;
  request.listFile = "LuaScripts.txt";
  updater(request, [] { InitializeCallback(); });
}

void Lua::InitializeCallback() {
  // Set before the build so that calls made while the main file runs get through. If creating the
  // state throws, luaState stays null and the entry points still do nothing.
  initialized = true;
  loader = std::make_unique<ArtifactLuaFileUtils>();
  try {
    luaState = std::make_unique<lua::State>();
  } catch (const std::exception& e) {
    Log::Exception(e);
    return;
  }
  luaState->OpenNativeLibraries();
  luaState->SetTop(0);
  luaState->Bind();
  // The path must be known before DoFile below asks for the main script.
  loader->AddSearchPath(ScriptPackage::LoadFromStreamingAsset()
                            ? ScriptPackage::StreamingAssetsLuaPath()
                            : engine::Application::persistentDataPath() + "/Lua");
  if (instance && instance->gameObject()) {
    auto* looper = instance->gameObject()->AddComponent<lua::LuaLooper>();
    looper->SetState(luaState.get());
    luaLooper = engine::Handle<lua::LuaLooper>(looper);
  }
  // A failing main file is only logged: the state and its driver stay in place, and later calls
  // still reach whatever was defined before the error.
  try {
    luaState->Start();
    luaState->DoFile("Logic/" + luaMainScriptName);
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}

void Lua::DoFunction(const std::string& module, const std::string& func, const lua::Args& args) {
  if (!luaState || !initialized) return;
  luaState->Call(module, func, args);
}

std::optional<lua::Args> Lua::LazyDoFunction(const std::string& module, const std::string& func, const lua::Args& args) {
  if (!luaState || !initialized) return std::nullopt;
  return luaState->CallResults(module, func, args);
}

void Lua::DoString(const std::string& code) {
  if (!luaState || !initialized) return;
  luaState->DoString(code, "LuaState");
}

void Lua::MemoryCollect() {
  if (!luaState || !initialized) return;
  luaState->FullCollect();
}

}  // namespace orv
