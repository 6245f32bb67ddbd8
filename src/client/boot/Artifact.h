// SPDX-License-Identifier: MIT
// The boot component: the one place where the client starts.
//
// When the engine creates it, it applies the process start-up settings; on
// the first frame it switches the in-game log viewer by the "debugmode"
// folder; then every frame it advances the boot stages by at most one:
//
//   None -> Initializing -> RMSInitializing -> LuaInitializing -> HotfixRunning
//           (initialized,    (OrvResource      (Lua host built)   main module's
//            no release)      initialized)                         Initialize, then Update
//
// The stage and `initialized` are class-wide, so they survive a scene change
// and Restart rewinds them from anywhere. No stage has a time-out.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace orv {

class Artifact final : public engine::Component {
  ORV_COMPONENT(Artifact)

 public:
  enum class EState : uint8_t {
    None = 0,
    Initializing = 1,
    RMSInitializing = 2,
    LuaInitializing = 3,
    HotfixRunning = 4,
    Over = 5,
  };
  static const char* StateName(EState s);

  static EState state() { return state_; }
  static bool initialized() { return initialized_; }

  static void Initialize();
  // Rewinds the machine to None and starts the release of every loaded
  // resource; the stages run again once that release has ended.
  static void Restart();
  // Asks the engine to end the application.
  static void Quit();

  // Only the test harness calls this (tests/support): the boot state back to
  // that of a fresh process, so cases can share one.
  static void ResetClassStateForTests();

  // Name of the main script module ("LuaArtifact" unless the scene sets another).
  std::string luaEntryName = "LuaArtifact";
  bool blogin = false;  // reserved; the client side neither reads nor writes it

  // One step of the stage machine (called every frame by Update).
  void UpdateProcess();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool pause) override;

 private:
  static void ApplyStartupSettings(const Artifact& self);
  static void SwitchLogViewer();
  static void SetState(EState s);

  static inline EState state_ = EState::None;
  static inline bool initialized_ = false;
};

}  // namespace orv
