// SPDX-License-Identifier: MIT
#include "luabind/Callback.h"

#include "engine/core/Log.h"
#include "luabind/State.h"

namespace orv::lua {

Callback::Callback(Native fn) : native_(std::move(fn)) {}

Callback::Callback(Ref scriptFunction, Args boundArgs) : script_(std::move(scriptFunction)), bound_(std::move(boundArgs)) {}

Callback Callback::WithArgs(Args boundArgs) const {
  Callback c = *this;
  // Replaces any arguments bound earlier rather than adding to them; the owner tie is copied along
  // with the function.
  c.bound_ = std::move(boundArgs);
  return c;
}

Callback& Callback::SetOwner(engine::Object* owner) {
  hasOwner_ = true;
  owner_ = engine::Handle<engine::Object>(owner);
  return *this;
}

bool Callback::valid() const {
  // The flag separates a callback that never had an owner from one whose owner is gone, since the
  // handle alone is empty in both cases.
  if (hasOwner_ && !owner_) return false;
  if (script_) return script_.valid();
  return static_cast<bool>(native_);
}

void Callback::Call(const Args& args) const {
  if (!valid()) return;
  if (!script_) {
    if (bound_.empty()) {
      native_(args);
    } else {
      Args all = args;
      // Bound arguments go last: a call with (1, 2) on a callback bound to (3) passes (1, 2, 3).
      // The copy is needed because args is const.
      all.insert(all.end(), bound_.begin(), bound_.end());
      native_(all);
    }
    return;
  }
  State* state = State::From(script_.state());
  if (!state) return;
  if (bound_.empty()) {
    state->CallRef(script_, args, false);
  } else {
    Args all = args;
    all.insert(all.end(), bound_.begin(), bound_.end());
    state->CallRef(script_, all, false);
  }
}

bool Callback::Invoke(const Args& args) const {
  // Call returns silently on an invalid callback, so without this test Invoke would report true
  // for a call that never ran.
  if (!valid()) return false;
  try {
    Call(args);
    return true;
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  } catch (...) {
    engine::Log::Exception("unknown exception in a callback");
  }
  return false;
}

std::optional<Args> Callback::InvokeResults(const Args& args) const {
  if (!valid()) return std::nullopt;
  try {
    if (!script_) {
      // Call appends the bound arguments itself. The empty list means the function ran, unlike
      // nullopt.
      Call(args);
      return Args{};
    }
    State* state = State::From(script_.state());
    if (!state) return std::nullopt;
    Args all = args;
    all.insert(all.end(), bound_.begin(), bound_.end());
    return state->CallRef(script_, all, true);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  } catch (...) {
    engine::Log::Exception("unknown exception in a callback");
  }
  return std::nullopt;
}

// Ignores the owner and leaves bound arguments to the caller.
bool Callback::PushScriptFunction() const { return script_.valid() && script_.Push() != nullptr; }

}  // namespace orv::lua
