// SPDX-License-Identifier: MIT
// A reference from native code to a Lua value (a registry reference).
//
// The client rebuilds its Lua state on every restart, and native objects may
// outlive the state they got a script function from. A Ref therefore shares a
// small "life" record with its State: once the state is closed the Ref reads
// as invalid and its destructor does nothing, instead of touching freed memory.
// Main thread only, like the state itself.
#pragma once

#include <memory>

struct lua_State;

namespace orv::lua {

// Shared between a State and every Ref made in it.
struct StateLife {
  lua_State* L = nullptr;
  bool alive = false;
};

class Ref {
 public:
  Ref() = default;
  ~Ref();
  Ref(const Ref& other);
  Ref& operator=(const Ref& other);
  Ref(Ref&& other) noexcept;
  Ref& operator=(Ref&& other) noexcept;

  // Pops the value on top of the stack and keeps it. nil gives an empty Ref.
  static Ref Pop(lua_State* L);
  // Keeps the value at `index` (the stack is unchanged).
  static Ref At(lua_State* L, int index);

  // True while the state is open and the Ref holds a value.
  bool valid() const { return ref_ > 0 && life_ && life_->alive; }
  explicit operator bool() const { return valid(); }
  // Pushes the value (nil when invalid) onto the state it belongs to.
  // Returns that state, or nullptr when the Ref is invalid.
  lua_State* Push() const;
  // Pushes the value onto L, a thread of the same state; false (nothing
  // pushed) when invalid or from another state.
  bool PushTo(lua_State* L) const;
  // The state this Ref belongs to when valid, else nullptr.
  lua_State* state() const { return valid() ? life_->L : nullptr; }
  void reset();

  friend bool operator==(const Ref& a, const Ref& b) { return a.life_ == b.life_ && a.ref_ == b.ref_; }

 private:
  std::shared_ptr<StateLife> life_;
  int ref_ = 0;
};

}  // namespace orv::lua
