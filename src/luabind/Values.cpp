// SPDX-License-Identifier: MIT
// Values across the boundary: the value types as plain tables with the
// prelude's shared metatables (no userdata per call), and Value/Args.
#include <cstring>

#include "engine/core/Object.h"
#include "luabind/Class.h"
#include "luabind/Stack.h"

namespace orv::lua {


namespace {

// Carries values between a Lua stack and native types. The table pushers build a new table, fill
// it through SetNumber, which expects that table on top, and attach the shared metatable kept in a
// registry slot; the readers take the fields back one by one with defaults. PushValue and ToValue
// pick among these by Kind or Lua type, and PushArgs and ToArgs apply them to the elements of an
// array table. The last functions look up enum names and word the errors.
void SetNumber(lua_State* L, const char* k, double v) {
  lua_pushnumber(L, v);
  lua_setfield(L, -2, k);
}

// Only a real number counts: a field holding the string "3" gives the fallback, as a missing one
// does. lua_getfield honours __index, so a metatable may supply the field. The pop leaves the
// stack as it was.
float GetNumber(lua_State* L, int idx, const char* k, float fallback = 0) {
  lua_getfield(L, idx, k);
  float v = lua_type(L, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, -1)) : fallback;
  lua_pop(L, 1);
  return v;
}

// Expects the new table on top. lua_setmetatable pops the metatable; when the slot holds no table,
// the value is popped by hand, so either way the new table is on top again, at worst without a
// metatable.
void SetMeta(lua_State* L, int typeSlot) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, typeSlot);
  if (lua_istable(L, -1)) lua_setmetatable(L, -2);
  else lua_pop(L, 1);
}

// Turns a relative index into an absolute one, which stays right while other values are pushed:
// with five entries, -1 becomes 5. Positive indices and pseudo-indices such as the registry pass
// unchanged.
int Abs(lua_State* L, int idx) { return idx > 0 || idx <= LUA_REGISTRYINDEX ? idx : lua_gettop(L) + idx + 1; }

}  // namespace

void PushVector2(lua_State* L, const glm::vec2& v) {
  lua_createtable(L, 0, 2);
  SetNumber(L, "x", v.x);
  SetNumber(L, "y", v.y);
  SetMeta(L, slot::Vector2);
}
void PushVector3(lua_State* L, const glm::vec3& v) {
  lua_createtable(L, 0, 3);
  SetNumber(L, "x", v.x);
  SetNumber(L, "y", v.y);
  SetNumber(L, "z", v.z);
  SetMeta(L, slot::Vector3);
}
void PushColor(lua_State* L, const engine::Color& c) {
  lua_createtable(L, 0, 4);
  SetNumber(L, "r", c.r);
  SetNumber(L, "g", c.g);
  SetNumber(L, "b", c.b);
  SetNumber(L, "a", c.a);
  SetMeta(L, slot::Color);
}
void PushQuaternion(lua_State* L, const glm::quat& q) {
  lua_createtable(L, 0, 4);
  SetNumber(L, "x", q.x);
  SetNumber(L, "y", q.y);
  SetNumber(L, "z", q.z);
  SetNumber(L, "w", q.w);
  SetMeta(L, slot::Quaternion);
}
void PushRect(lua_State* L, const Rect& r) {
  lua_createtable(L, 0, 4);
  SetNumber(L, "x", r.x);
  SetNumber(L, "y", r.y);
  SetNumber(L, "width", r.width);
  SetNumber(L, "height", r.height);
  SetMeta(L, slot::Rect);
}

glm::vec2 ReadVector2(lua_State* L, int idx) {
  if (!lua_istable(L, idx)) return {};
  idx = Abs(L, idx);
  return {GetNumber(L, idx, "x"), GetNumber(L, idx, "y")};
}
glm::vec3 ReadVector3(lua_State* L, int idx) {
  if (!lua_istable(L, idx)) return {};
  idx = Abs(L, idx);
  return {GetNumber(L, idx, "x"), GetNumber(L, idx, "y"), GetNumber(L, idx, "z")};
}
engine::Color ReadColor(lua_State* L, int idx) {
  if (!lua_istable(L, idx)) return engine::Color::Clear();
  idx = Abs(L, idx);
  // Alpha defaults to 1, so {r=1} reads as opaque red, whereas something that is not a table reads
  // as Clear.
  return {GetNumber(L, idx, "r"), GetNumber(L, idx, "g"), GetNumber(L, idx, "b"), GetNumber(L, idx, "a", 1)};
}
glm::quat ReadQuaternion(lua_State* L, int idx) {
  if (!lua_istable(L, idx)) return glm::quat(1, 0, 0, 0);
  idx = Abs(L, idx);
  // glm::quat takes w first. With w defaulting to 1 and the rest to 0, an empty table reads as the
  // identity rotation.
  return glm::quat(GetNumber(L, idx, "w", 1), GetNumber(L, idx, "x"), GetNumber(L, idx, "y"), GetNumber(L, idx, "z"));
}
Rect ReadRect(lua_State* L, int idx) {
  if (!lua_istable(L, idx)) return {};
  idx = Abs(L, idx);
  return {GetNumber(L, idx, "x"), GetNumber(L, idx, "y"), GetNumber(L, idx, "width"), GetNumber(L, idx, "height")};
}

// Compares metatables by identity, without calling __eq. lua_getmetatable pushes nothing when it
// returns 0, so the early return leaves the stack balanced; otherwise both metatables are popped.
bool IsValueType(lua_State* L, int idx, int typeSlot) {
  if (!lua_istable(L, idx) || !lua_getmetatable(L, idx)) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, typeSlot);
  bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

void PushValue(lua_State* L, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Nil: lua_pushnil(L); return;
    case Value::Kind::Boolean: lua_pushboolean(L, v.asBool()); return;
    case Value::Kind::Number: lua_pushnumber(L, v.asNumber()); return;
    case Value::Kind::String: {
      std::string s = v.asString();
      // Passing the length keeps zero bytes inside the string.
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    case Value::Kind::Object: PushEngineObject(L, v.asObject(), &ClassOf<engine::Object>()); return;
    case Value::Kind::Vector2: PushVector2(L, v.asVector2()); return;
    case Value::Kind::Vector3: PushVector3(L, v.asVector3()); return;
    case Value::Kind::Color: PushColor(L, v.asColor()); return;
    case Value::Kind::Quaternion: PushQuaternion(L, v.asQuaternion()); return;
    case Value::Kind::Rect: PushRect(L, v.asRect()); return;
    case Value::Kind::Table:
    case Value::Kind::Function:
    case Value::Kind::Userdata:
      // A reference that cannot be pushed onto L becomes nil, so callers still find one value.
      if (!v.ref().PushTo(L)) lua_pushnil(L);
      return;
  }
  lua_pushnil(L);
}

Value ToValue(lua_State* L, int idx) {
  idx = Abs(L, idx);
  switch (lua_type(L, idx)) {
    case LUA_TNIL:
    case LUA_TNONE: return {};
    case LUA_TBOOLEAN: return Value(lua_toboolean(L, idx) != 0);
    case LUA_TNUMBER: return Value(static_cast<double>(lua_tonumber(L, idx)));
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      return Value(std::string(s, n));
    }
    case LUA_TTABLE:
      // Value types are tested before the general case, so they become native copies that later
      // script changes do not reach; other tables are kept by reference.
      if (IsValueType(L, idx, slot::Vector3)) return Value(ReadVector3(L, idx));
      if (IsValueType(L, idx, slot::Vector2)) return Value(ReadVector2(L, idx));
      if (IsValueType(L, idx, slot::Color)) return Value(ReadColor(L, idx));
      if (IsValueType(L, idx, slot::Quaternion)) return Value(ReadQuaternion(L, idx));
      if (IsValueType(L, idx, slot::Rect)) return Value(ReadRect(L, idx));
      return Value::FromRef(Value::Kind::Table, Ref::At(L, idx));
    case LUA_TFUNCTION: return Value::FromRef(Value::Kind::Function, Ref::At(L, idx));
    case LUA_TUSERDATA:
      if (engine::Object* o = EngineObjectAt(L, idx)) return Value(o);
      // EngineObjectAt finds nothing both for a destroyed object and for unrelated userdata. This
      // check tells them apart: the first becomes nil, the second is kept by reference.
      if (IsDestroyedObjectAt(L, idx)) return {};
      return Value::FromRef(Value::Kind::Userdata, Ref::At(L, idx));
    // Threads and light userdata end up here and are kept under the Userdata kind.
    default: return Value::FromRef(Value::Kind::Userdata, Ref::At(L, idx));
  }
}

void PushArgs(lua_State* L, const Args& args) {
  lua_createtable(L, static_cast<int>(args.size()), 0);
  for (size_t i = 0; i < args.size(); ++i) {
    PushValue(L, args[i]);
    // Lua arrays start at 1, so args[0] goes to index 1. lua_rawseti pops the value, leaving the
    // table on top for the next round.
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
}

Args ToArgs(lua_State* L, int idx) {
  Args out;
  if (!lua_istable(L, idx)) return out;
  idx = Abs(L, idx);
  // lua_objlen ignores metamethods and does not count trailing nils.
  const int n = static_cast<int>(lua_objlen(L, idx));
  out.reserve(n);
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, idx, i);
    out.push_back(ToValue(L, -1));
    lua_pop(L, 1);
  }
  return out;
}

// The first matching entry wins, and case matters. When nothing matches, *out is left untouched.
bool LookupEnum(const std::vector<std::pair<std::string, int64_t>>& entries, const char* name, int64_t* out) {
  for (const auto& [k, v] : entries)
    if (std::strcmp(k.c_str(), name) == 0) return *out = v, true;
  return false;
}

// Builds text such as "Axis expected (a number or one of: X Y)". luaL_argerror does not return;
// the int result lets a binding write it as a return statement. The message is built in a
// luaL_Buffer, so no std::string here is waiting for a destructor when the error leaves the
// function.
int RaiseEnumError(lua_State* L, int idx, const char* enumName,
                   const std::vector<std::pair<std::string, int64_t>>& entries) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  luaL_addstring(&b, enumName);
  luaL_addstring(&b, " expected (a number or one of:");
  for (const auto& [k, v] : entries) {
    luaL_addchar(&b, ' ');
    luaL_addstring(&b, k.c_str());
  }
  luaL_addchar(&b, ')');
  luaL_pushresult(&b);
  return luaL_argerror(L, idx, lua_tostring(L, -1));
}

namespace detail {
// A null e stands for an exception with no message to read. lua_pushstring copies the text, so it
// outlives the exception.
void PushExceptionMessage(lua_State* L, const std::exception* e) {
  lua_pushstring(L, e ? e->what() : "unknown native exception");
}
}  // namespace detail

}  // namespace orv::lua
