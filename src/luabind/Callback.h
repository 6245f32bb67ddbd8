// SPDX-License-Identifier: MIT
// A client callback: either a native function object or a script function
// with the argument array the script gave along with it. Native code takes a
// Callback wherever a script may pass a function.
//
// Calling it (Invoke) runs the native function, or the script function with
// the call's arguments followed by the bound ones. This is a dispatch point:
// whatever the script (or the native function) raises is caught and written
// to the log with its traceback, and Invoke returns false.
//
// A script callback is owned: it knows its state (through a Ref, invalid once
// the state closes) and optionally the engine object it belongs to; once
// either is gone the callback is no longer valid and Invoke does nothing.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Object.h"
#include "luabind/Ref.h"
#include "luabind/Value.h"

namespace orv::lua {

class Callback {
 public:
  using Native = std::function<void(const Args& args)>;

  Callback() = default;
  Callback(Native fn);  // NOLINT: a lambda converts implicitly
  explicit Callback(Ref scriptFunction, Args boundArgs = {});

  // The same callback with these arguments appended to every call.
  Callback WithArgs(Args boundArgs) const;
  // Ties the callback to an engine object: it stops being valid once the
  // object is destroyed.
  Callback& SetOwner(engine::Object* owner);

  bool isScript() const { return static_cast<bool>(script_); }
  bool valid() const;
  explicit operator bool() const { return valid(); }

  // Calls the callback; false when it was not valid or when it raised (the
  // error is logged).
  bool Invoke(const Args& args = {}) const;
  // Calls the callback and lets a script error through as ScriptError.
  void Call(const Args& args = {}) const;
  // As Invoke, keeping what a script function returns (a native function
  // returns nothing); nothing when it was not valid or raised (logged).
  std::optional<Args> InvokeResults(const Args& args = {}) const;

  // For the binding layer: pushes the script function; false for native ones.
  bool PushScriptFunction() const;
  // For the binding layer: the state a script callback belongs to (nullptr for native ones).
  lua_State* scriptState() const { return script_.state(); }
  const Args& boundArgs() const { return bound_; }

 private:
  Native native_;
  Ref script_;
  Args bound_;
  bool hasOwner_ = false;
  engine::Handle<engine::Object> owner_;
};

}  // namespace orv::lua
