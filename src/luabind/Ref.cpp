// SPDX-License-Identifier: MIT
#include "luabind/Ref.h"

#include "luabind/LuaApi.h"
#include "luabind/State.h"

namespace orv::lua {

// Ties each non-empty Ref to one registry slot of its own: copying takes a second slot, moving
// hands the slot over, and reset gives it back. The destructor and move assignment both release
// through reset. A ref_ of 0 means empty, and the registry is touched through a stored Ref only
// after valid() has confirmed that the state is still open.
Ref::~Ref() { reset(); }

Ref::Ref(const Ref& other) : life_(other.life_) {
  if (other.valid()) {
    // The value is registered again because sharing the number would make two Refs release the
    // same slot.
    lua_rawgeti(life_->L, LUA_REGISTRYINDEX, other.ref_);
    ref_ = luaL_ref(life_->L, LUA_REGISTRYINDEX);
  }
}

Ref& Ref::operator=(const Ref& other) {
  if (this != &other) {
    // The copy takes its slot first; the move then releases the old one.
    Ref copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Ref::Ref(Ref&& other) noexcept : life_(std::move(other.life_)), ref_(other.ref_) { other.ref_ = 0; }

Ref& Ref::operator=(Ref&& other) noexcept {
  if (this != &other) {
    // Must come before life_ is replaced, as releasing the old slot needs the old state.
    reset();
    life_ = std::move(other.life_);
    ref_ = other.ref_;
    other.ref_ = 0;
  }
  return *this;
}

Ref Ref::Pop(lua_State* L) {
  Ref r;
  // luaL_ref gives nil a negative constant, not a slot. Every path here removes exactly one stack
  // value.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return r;
  }
  r.life_ = State::LifeOf(L);
  if (!r.life_) {  // not a state of ours: nothing can keep the reference safe
    lua_pop(L, 1);
    return r;
  }
  r.ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
  return r;
}

Ref Ref::At(lua_State* L, int index) {
  // Pop consumes this duplicate, so the original stays in place.
  lua_pushvalue(L, index);
  return Pop(L);
}

lua_State* Ref::Push() const {
  if (!valid()) return nullptr;
  lua_rawgeti(life_->L, LUA_REGISTRYINDEX, ref_);
  return life_->L;
}

bool Ref::PushTo(lua_State* L) const {
  // A slot number has meaning only in its own state; elsewhere it could name an unrelated value.
  if (!valid() || State::LifeOf(L) != life_) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  return true;
}

void Ref::reset() {
  // Once the state is closed its registry is gone too, so only the fields are cleared.
  if (valid()) luaL_unref(life_->L, LUA_REGISTRYINDEX, ref_);
  ref_ = 0;
  life_.reset();
}

}  // namespace orv::lua
