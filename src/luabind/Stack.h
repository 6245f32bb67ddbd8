// SPDX-License-Identifier: MIT
// Conversions between native values and the Lua stack, for the binding
// templates (Class.h) and hand-written bindings.
//
// Every Stack<T> has:
//   Check(L, i)  raises a Lua argument error when slot i cannot become a T.
//                Creates no native object, so nothing is skipped by longjmp.
//   Get(L, i)    the T (after Check passed); never raises a script error.
//   Is(L, i)     true when slot i fits (used to choose among overloads).
//   Push(L, v)   pushes v, returns the number of values pushed (1).
//   Name()       the Lua type name, for the annotation file.
//
// Only bind files and src/luabind include this header.
#pragma once

#include <cstdint>
#include <limits>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/gfx/Color.h"
#include "luabind/Callback.h"
#include "luabind/ClassInfo.h"
#include "luabind/LuaApi.h"
#include "luabind/Value.h"
#include "luabind/ValueTypes.h"

namespace orv::lua {

// Fixed registry slots every State fills at creation (before any luaL_ref).
namespace slot {
enum : int {
  Vector2 = 1, Vector3, Color, Quaternion, Rect,
  ObjectCache,  // weak-valued: native pointer -> userdata, one userdata per object
  StatePtr,     // light userdata: the State
  Traceback,    // message handler adding the Lua traceback
  Beat,         // prelude function run by the per-frame driver
  Count = Beat
};
}

// ---- objects ----------------------------------------------------------------
// Raises unless slot idx holds a live object of class `want` (or derived).
void* CheckObject(lua_State* L, int idx, const ClassInfo* want);
// The engine object in slot idx, alive; nullptr otherwise.
engine::Object* EngineObjectAt(lua_State* L, int idx);
// True when slot idx holds an engine object that has been destroyed.
bool IsDestroyedObjectAt(lua_State* L, int idx);
// nullptr for nil, destroyed objects and other types.
void* ToObject(lua_State* L, int idx, const ClassInfo* want);
// nil or an object of class `want` (destroyed ones count as nil).
bool IsObject(lua_State* L, int idx, const ClassInfo* want);
// Raises unless slot idx is nil or an object of `want`; a destroyed object
// passes (it reads as nil).
void CheckObjectOrNil(lua_State* L, int idx, const ClassInfo* want);
// An object whose lifetime the process guarantees (class-wide instances).
void PushBorrowed(lua_State* L, void* ptr, const ClassInfo* cls);
// An engine object as its most derived registered class; nil when null or
// destroyed. One userdata per object, so == compares identity.
void PushEngineObject(lua_State* L, engine::Object* object, const ClassInfo* staticClass);
// An object the script owns together with native code.
void PushShared(lua_State* L, std::shared_ptr<void> owner, void* ptr, const ClassInfo* cls);
// The class of the object in slot idx, or nullptr.
const ClassInfo* ClassAt(lua_State* L, int idx);

// ---- values -------------------------------------------------------------------
void PushValue(lua_State* L, const Value& v);
Value ToValue(lua_State* L, int idx);
void PushArgs(lua_State* L, const Args& args);  // as a sequence table
Args ToArgs(lua_State* L, int idx);             // a sequence table's items; empty otherwise

void PushVector2(lua_State* L, const glm::vec2& v);
void PushVector3(lua_State* L, const glm::vec3& v);
void PushColor(lua_State* L, const engine::Color& c);
void PushQuaternion(lua_State* L, const glm::quat& q);
void PushRect(lua_State* L, const Rect& r);
glm::vec2 ReadVector2(lua_State* L, int idx);
glm::vec3 ReadVector3(lua_State* L, int idx);
engine::Color ReadColor(lua_State* L, int idx);
glm::quat ReadQuaternion(lua_State* L, int idx);
Rect ReadRect(lua_State* L, int idx);
// True when slot idx is a table whose metatable is the value type's.
bool IsValueType(lua_State* L, int idx, int typeSlot);

// Raises "bad argument #i (<names> expected)" for an enumeration.
int RaiseEnumError(lua_State* L, int idx, const char* enumName,
                   const std::vector<std::pair<std::string, int64_t>>& entries);
// Finds a name; false when absent.
bool LookupEnum(const std::vector<std::pair<std::string, int64_t>>& entries, const char* name, int64_t* out);

// Names and values of a native enumeration, filled by its registration.
template <class E>
struct EnumTable {
  static std::string& name() {
    static std::string n;
    return n;
  }
  static std::vector<std::pair<std::string, int64_t>>& entries() {
    static std::vector<std::pair<std::string, int64_t>> e;
    return e;
  }
};

// ---- Stack<T> -------------------------------------------------------------------
template <class T, class Enable = void>
struct Stack;

template <>
struct Stack<bool> {
  static void Check(lua_State*, int) {}
  static bool Get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
  static bool Is(lua_State* L, int i) { return lua_isboolean(L, i) || lua_isnil(L, i); }
  static int Push(lua_State* L, bool v) { return lua_pushboolean(L, v), 1; }
  static const char* Name() { return "boolean"; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void Check(lua_State* L, int i) { luaL_checknumber(L, i); }
  static T Get(lua_State* L, int i) {
    if constexpr (std::is_integral_v<T>) {
      // Out-of-range numbers are clamped rather than converted with UB.
      double d = lua_tonumber(L, i);
      constexpr double lo = static_cast<double>(std::numeric_limits<T>::lowest());
      constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
      if (!(d >= lo)) return std::numeric_limits<T>::lowest();
      if (!(d < hi)) return std::numeric_limits<T>::max();
      return static_cast<T>(d);
    } else {
      return static_cast<T>(lua_tonumber(L, i));
    }
  }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
  static int Push(lua_State* L, T v) { return lua_pushnumber(L, static_cast<lua_Number>(v)), 1; }
  static const char* Name() { return std::is_integral_v<T> ? "integer" : "number"; }
};

template <>
struct Stack<std::string> {
  static void Check(lua_State* L, int i) { luaL_checkstring(L, i); }
  static std::string Get(lua_State* L, int i) {
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return s ? std::string(s, n) : std::string();
  }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static int Push(lua_State* L, const std::string& v) { return lua_pushlstring(L, v.data(), v.size()), 1; }
  static const char* Name() { return "string"; }
};
template <>
struct Stack<std::string_view> {
  static void Check(lua_State* L, int i) { luaL_checkstring(L, i); }
  // Valid while the string stays on the stack (the call's duration).
  static std::string_view Get(lua_State* L, int i) {
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return s ? std::string_view(s, n) : std::string_view();
  }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static int Push(lua_State* L, std::string_view v) { return lua_pushlstring(L, v.data(), v.size()), 1; }
  static const char* Name() { return "string"; }
};
template <>
struct Stack<const char*> {
  static void Check(lua_State* L, int i) { luaL_checkstring(L, i); }
  static const char* Get(lua_State* L, int i) { return lua_tostring(L, i); }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static int Push(lua_State* L, const char* v) { return v ? lua_pushstring(L, v) : lua_pushnil(L), 1; }
  static const char* Name() { return "string"; }
};
// Byte arrays travel as Lua strings.
template <>
struct Stack<std::vector<uint8_t>> {
  static void Check(lua_State* L, int i) { luaL_checkstring(L, i); }
  static std::vector<uint8_t> Get(lua_State* L, int i) {
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return s ? std::vector<uint8_t>(s, s + n) : std::vector<uint8_t>();
  }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static int Push(lua_State* L, const std::vector<uint8_t>& v) {
    return lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size()), 1;
  }
  static const char* Name() { return "string"; }
};

#define ORV_LUA_VALUE_TYPE(Type, Slot, PushFn, ReadFn, LuaName)                      \
  template <>                                                                          \
  struct Stack<Type> {                                                                 \
    static void Check(lua_State* L, int i) { luaL_checktype(L, i, LUA_TTABLE); }       \
    static Type Get(lua_State* L, int i) { return ReadFn(L, i); }                      \
    static bool Is(lua_State* L, int i) { return IsValueType(L, i, slot::Slot); }       \
    static int Push(lua_State* L, const Type& v) { return PushFn(L, v), 1; }           \
    static const char* Name() { return LuaName; }                                      \
  };
ORV_LUA_VALUE_TYPE(glm::vec2, Vector2, PushVector2, ReadVector2, "Vector2")
ORV_LUA_VALUE_TYPE(glm::vec3, Vector3, PushVector3, ReadVector3, "Vector3")
ORV_LUA_VALUE_TYPE(engine::Color, Color, PushColor, ReadColor, "Color")
ORV_LUA_VALUE_TYPE(glm::quat, Quaternion, PushQuaternion, ReadQuaternion, "Quaternion")
ORV_LUA_VALUE_TYPE(Rect, Rect, PushRect, ReadRect, "Rect")
#undef ORV_LUA_VALUE_TYPE

template <>
struct Stack<Value> {
  static void Check(lua_State*, int) {}
  static Value Get(lua_State* L, int i) { return ToValue(L, i); }
  static bool Is(lua_State*, int) { return true; }
  static int Push(lua_State* L, const Value& v) { return PushValue(L, v), 1; }
  static const char* Name() { return "any"; }
};
template <>
struct Stack<Args> {
  static void Check(lua_State* L, int i) {
    if (!lua_isnoneornil(L, i)) luaL_checktype(L, i, LUA_TTABLE);
  }
  static Args Get(lua_State* L, int i) { return ToArgs(L, i); }
  static bool Is(lua_State* L, int i) { return lua_istable(L, i) || lua_isnil(L, i); }
  static int Push(lua_State* L, const Args& v) { return PushArgs(L, v), 1; }
  static const char* Name() { return "any[]"; }
};
// A script function (or nil) where native code takes a callback.
template <>
struct Stack<Callback> {
  static void Check(lua_State* L, int i) {
    if (!lua_isnoneornil(L, i)) luaL_checktype(L, i, LUA_TFUNCTION);
  }
  static Callback Get(lua_State* L, int i) {
    if (!lua_isfunction(L, i)) return Callback();
    return Callback(Ref::At(L, i));
  }
  static bool Is(lua_State* L, int i) { return lua_isfunction(L, i) || lua_isnil(L, i); }
  static int Push(lua_State* L, const Callback& c) {
    if (!c.PushScriptFunction()) lua_pushnil(L);
    return 1;
  }
  static const char* Name() { return "function"; }
};

// Enumerations: a number, or one of the names.
template <class E>
struct Stack<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Check(lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TNUMBER) return;
    int64_t v;
    if (lua_type(L, i) == LUA_TSTRING && LookupEnum(EnumTable<E>::entries(), lua_tostring(L, i), &v)) return;
    RaiseEnumError(L, i, EnumTable<E>::name().c_str(), EnumTable<E>::entries());
  }
  static E Get(lua_State* L, int i) {
    int64_t v = 0;
    if (lua_type(L, i) == LUA_TSTRING) LookupEnum(EnumTable<E>::entries(), lua_tostring(L, i), &v);
    else v = static_cast<int64_t>(lua_tonumber(L, i));
    return static_cast<E>(v);
  }
  static bool Is(lua_State* L, int i) {
    int64_t v;
    return lua_type(L, i) == LUA_TNUMBER ||
           (lua_type(L, i) == LUA_TSTRING && LookupEnum(EnumTable<E>::entries(), lua_tostring(L, i), &v));
  }
  static int Push(lua_State* L, E v) { return lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(v))), 1; }
  static const char* Name() { return EnumTable<E>::name().empty() ? "integer" : EnumTable<E>::name().c_str(); }
};

// Pointers to exposed classes. nil (and a destroyed object) is nullptr.
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
  using U = std::remove_const_t<T>;
  static void Check(lua_State* L, int i) { CheckObjectOrNil(L, i, &ClassOf<U>()); }
  static T* Get(lua_State* L, int i) { return static_cast<T*>(ToObject(L, i, &ClassOf<U>())); }
  static bool Is(lua_State* L, int i) { return IsObject(L, i, &ClassOf<U>()); }
  static int Push(lua_State* L, T* v) {
    if constexpr (std::is_base_of_v<engine::Object, U>) {
      PushEngineObject(L, const_cast<U*>(v), &ClassOf<U>());
    } else {
      if (v) PushBorrowed(L, const_cast<U*>(v), &ClassOf<U>());
      else lua_pushnil(L);
    }
    return 1;
  }
  static const char* Name() { return ClassOf<U>().name.empty() ? "userdata" : ClassOf<U>().name.c_str(); }
};
template <class T>
struct Stack<engine::Handle<T>> {
  static void Check(lua_State* L, int i) { CheckObjectOrNil(L, i, &ClassOf<T>()); }
  static engine::Handle<T> Get(lua_State* L, int i) { return engine::Handle<T>(static_cast<T*>(ToObject(L, i, &ClassOf<T>()))); }
  static bool Is(lua_State* L, int i) { return IsObject(L, i, &ClassOf<T>()); }
  static int Push(lua_State* L, const engine::Handle<T>& v) { return PushEngineObject(L, v.get(), &ClassOf<T>()), 1; }
  static const char* Name() { return Stack<T*>::Name(); }
};
template <class T>
struct Stack<std::shared_ptr<T>> {
  static void Check(lua_State* L, int i) { CheckObjectOrNil(L, i, &ClassOf<T>()); }
  // Objects made by scripts are shared; borrowed ones cannot be, so they come
  // back empty.
  static std::shared_ptr<T> Get(lua_State* L, int i);
  static bool Is(lua_State* L, int i) { return IsObject(L, i, &ClassOf<T>()); }
  static int Push(lua_State* L, const std::shared_ptr<T>& v) {
    if (!v) return lua_pushnil(L), 1;
    if constexpr (std::is_base_of_v<engine::Object, T>) PushEngineObject(L, v.get(), &ClassOf<T>());
    else PushShared(L, v, v.get(), &ClassOf<T>());
    return 1;
  }
  static const char* Name() { return Stack<T*>::Name(); }
};
// The shared owner of the object in slot i, or nullptr.
std::shared_ptr<void> SharedOwnerAt(lua_State* L, int i);
template <class T>
std::shared_ptr<T> Stack<std::shared_ptr<T>>::Get(lua_State* L, int i) {
  T* p = static_cast<T*>(ToObject(L, i, &ClassOf<T>()));
  if (!p) return nullptr;
  if constexpr (std::is_base_of_v<engine::Object, T>) {
    // Engine objects know their own owner.
    auto self = static_cast<engine::Object*>(p)->weak_from_this().lock();
    return self ? std::shared_ptr<T>(self, p) : nullptr;
  }
  auto owner = SharedOwnerAt(L, i);
  if (!owner) return nullptr;
  return std::shared_ptr<T>(owner, p);
}

// References and by-value class arguments decay to the stored forms.
template <class T>
using StackType = std::conditional_t<std::is_same_v<std::decay_t<T>, const char*>, const char*, std::decay_t<T>>;

}  // namespace orv::lua
