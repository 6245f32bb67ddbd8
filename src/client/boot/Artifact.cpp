// SPDX-License-Identifier: MIT
#include "client/boot/Artifact.h"

#include <filesystem>

#include "client/core/ProjectSetting.h"
#include "client/resources/OrvResource.h"
#include "client/scripting/Lua.h"
#include "client/scripting/LuaHelper.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/ui/LogViewer.h"

namespace orv {

using engine::Log;

const char* Artifact::StateName(EState s) {
  switch (s) {
    case EState::None: return "None";
    case EState::Initializing: return "Initializing";
    case EState::RMSInitializing: return "RMSInitializing";
    case EState::LuaInitializing: return "LuaInitializing";
    case EState::HotfixRunning: return "HotfixRunning";
    case EState::Over: return "Over";
  }
  return "Unknown";
}

void Artifact::Initialize() { initialized_ = true; }

void Artifact::Restart() {
  state_ = EState::None;
  initialized_ = false;
  OrvResource::PrepareReload();
}

void Artifact::ResetClassStateForTests() {
  state_ = EState::None;
  initialized_ = false;
}

void Artifact::Quit() { engine::Application::Quit(); }

void Artifact::SetState(EState s) {
  state_ = s;
  Log::Warning(StateName(s));
}

void Artifact::ApplyStartupSettings(const Artifact& self) {
  if (LuaHelper::CheckDefine("CN")) {
    if (engine::GameObject* logo = engine::GameObject::Find("UILogo")) logo->SetActive(false);
  }
  Lua::luaMainScriptName = self.luaEntryName;
  engine::Screen::setSleepTimeout(engine::Screen::NeverSleep);
  engine::QualitySettings::setVSyncCount(0);
  engine::Application::setTargetFrameRate(ProjectSetting::FrameRate);
  // Server certificates: the engine's HTTPS client accepts a server exactly
  // when the platform's chain and host-name checks pass, for every request of
  // the process; there is no switch to turn them off, so nothing to install.
}

void Artifact::SwitchLogViewer() {
  engine::LogViewer* viewer = engine::LogViewer::Find();
  if (!viewer) return;
  std::error_code ec;
  const bool debug =
      std::filesystem::is_directory(std::filesystem::path(engine::Application::persistentDataPath()) / "debugmode", ec);
  viewer->gameObject()->SetActive(debug);
}

void Artifact::Awake() { ApplyStartupSettings(*this); }

void Artifact::Start() { SwitchLogViewer(); }

void Artifact::Update() { UpdateProcess(); }

void Artifact::UpdateProcess() {
  switch (state_) {
    case EState::None:
      SetState(EState::Initializing);
      Initialize();
      break;
    case EState::Initializing:
      if (initialized_ && !OrvResource::IsReleasing) {
        SetState(EState::RMSInitializing);
        OrvResource::Initialize();
      }
      break;
    case EState::RMSInitializing:
      if (OrvResource::initialized) {
        SetState(EState::LuaInitializing);
        Lua::Initialize();
      }
      break;
    case EState::LuaInitializing:
      if (Lua::initialized) {
        // The stage is set first, so a failing "Initialize" is not repeated.
        SetState(EState::HotfixRunning);
        Lua::DoFunction(Lua::luaMainScriptName, "Initialize", {});
      }
      break;
    case EState::HotfixRunning:
      Lua::DoFunction(Lua::luaMainScriptName, "Update", {});
      break;
    default:
      break;
  }
}

void Artifact::OnApplicationPause(bool pause) {
  // Lua::DoFunction drops the call while the host is not initialised.
  Lua::DoFunction(Lua::luaMainScriptName, "OnApplicationPause", {lua::Value(pause)});
}

}  // namespace orv
