// SPDX-License-Identifier: MIT
#include "luabind/LuaLooper.h"

#include "engine/core/Time.h"
#include "luabind/State.h"

namespace orv::lua {

using engine::Time;

// Forwards the engine's frame callbacks to the attached state's beats, with fixed time for the
// fixed step. SetState stores the life token beside the raw pointer, and state() tests it first,
// so callbacks after closing do nothing.
void LuaLooper::SetState(State* state) {
  state_ = state;
  life_ = state ? state->life() : nullptr;
}

State* LuaLooper::state() const { return life_ && life_->alive ? state_ : nullptr; }

void LuaLooper::Update() {
  if (State* s = state()) s->RunBeat(State::Beat::Update, Time::time(), Time::deltaTime());
}
void LuaLooper::LateUpdate() {
  if (State* s = state()) s->RunBeat(State::Beat::LateUpdate, Time::time(), Time::deltaTime());
}
void LuaLooper::FixedUpdate() {
  if (State* s = state()) s->RunBeat(State::Beat::FixedUpdate, Time::fixedTime(), Time::fixedDeltaTime());
}

}  // namespace orv::lua
