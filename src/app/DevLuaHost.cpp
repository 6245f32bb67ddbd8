// SPDX-License-Identifier: MIT
#include "app/DevLuaHost.h"

#include "client/resources/OrvResource.h"
#include "client/scripting/Lua.h"
#include "client/scripting/ScriptPackage.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace orv::app {

namespace {

// Runs the main script module without the boot stages. StartDevLuaHost adds the Lua component,
// initialises the host and then adds this driver, whose Update does nothing until Lua::initialized
// is set.
class DevLuaDriver : public engine::Component {
  ORV_COMPONENT(DevLuaDriver)

 public:
  void Update() override {
    if (!Lua::initialized) return;
    try {
      if (!called_) {
        // Set before the call, so an Initialize that throws is logged once and not retried; the
        // next frame goes straight to Update.
        called_ = true;
        Lua::DoFunction(Lua::luaMainScriptName, "Initialize");
      }
      Lua::DoFunction(Lua::luaMainScriptName, "Update");
    } catch (const std::exception& e) {
      engine::Log::Exception(e);
    }
  }

 private:
  bool called_ = false;
};

}  // namespace

void StartDevLuaHost() {
  // Packaged scripts: nothing installed (no base package), the configuration defaults.
  OrvResource::WasUpdated = false;
  auto* go = engine::GameObject::Create("DevLuaHost");
  engine::Engine::Get().DontDestroyOnLoad(go);
  go->AddComponent<Lua>();
  Lua::Initialize();
  go->AddComponent<DevLuaDriver>();
}

}  // namespace orv::app
