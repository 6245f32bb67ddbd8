// SPDX-License-Identifier: MIT
// The per-frame driver of a Lua state: an engine component that runs the
// state's beats (UpdateBeat, LateUpdateBeat, FixedUpdateBeat listeners) and
// resumes waiting script routines (coroutine.wait / step / waitfixed).
// It forgets the state by itself when the state closes first.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "luabind/Ref.h"

namespace orv::lua {

class State;

class LuaLooper : public engine::Component {
  ORV_COMPONENT(LuaLooper)

 public:
  void SetState(State* state);
  State* state() const;

  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;

 private:
  State* state_ = nullptr;
  std::shared_ptr<StateLife> life_;
};

}  // namespace orv::lua
