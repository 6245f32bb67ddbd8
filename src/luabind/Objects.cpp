// SPDX-License-Identifier: MIT
// Native objects as script userdata.
//
// A userdata holds a Box: the object pointer as its class's type, the class,
// and what keeps it safe. Engine objects are held weakly (a destroyed object
// reads as nil: its properties give nil and its methods refuse to run);
// objects a script made are shared between the script and native code;
// class-wide instances are borrowed. There is one userdata per native object
// (a weak-valued cache in the registry), so `==` compares identity.
//
// Every class has one metatable per state; registry[metatable] = class, which
// is how a userdata is recognised as ours without string lookups.
#include <memory>
#include <new>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "luabind/BindingRegistry.h"
#include "luabind/Class.h"
#include "luabind/Stack.h"

namespace orv::lua {

namespace {

struct Box {
  void* ptr = nullptr;
  const ClassInfo* cls = nullptr;
  engine::Object* object = nullptr;  // engine objects only
  std::weak_ptr<engine::Object> weak;
  std::shared_ptr<void> owner;       // objects shared with scripts
};

Box* BoxAt(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
  lua_rawget(L, LUA_REGISTRYINDEX);
  const void* cls = lua_touserdata(L, -1);
  lua_pop(L, 1);
  return cls ? static_cast<Box*>(lua_touserdata(L, idx)) : nullptr;
}

bool Alive(const Box* b) { return !b->object || (!b->weak.expired() && !b->object->IsDestroyed()); }

void* Cast(const Box* b, const ClassInfo* want) {
  // Engine objects: a class below `want` means the object is one, so the
  // engine object pointer converts straight to want's type (whose script
  // base may come from the type registry, with no toBase of its own).
  if (b->object && want->fromObject && b->cls->IsA(want)) return want->fromObject(b->object);
  void* p = b->ptr;
  for (const ClassInfo* c = b->cls; c; c = c->base) {
    if (c == want) return p;
    if (!c->toBase) return nullptr;
    p = c->toBase(p);
  }
  return nullptr;
}

// Pushes the cached userdata for key, or nothing (returns false).
bool PushCached(lua_State* L, void* key, const ClassInfo* cls, engine::Object* object) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot::ObjectCache);
  lua_pushlightuserdata(L, key);
  lua_rawget(L, -2);
  if (Box* b = BoxAt(L, -1); b && b->cls == cls && b->object == object && Alive(b)) {
    lua_remove(L, -2);
    return true;
  }
  lua_pop(L, 2);
  return false;
}

// Creates the userdata (with the class's metatable) and caches it.
Box* NewBox(lua_State* L, void* key, const ClassInfo* cls) {
  void* mem = lua_newuserdata(L, sizeof(Box));
  Box* b = new (mem) Box();
  b->cls = cls;
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) lua_setmetatable(L, -2);
  else lua_pop(L, 1);  // class not bound in this state: a bare userdata
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot::ObjectCache);
  lua_pushlightuserdata(L, key);
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  return b;
}

// The most derived exposed class of the object: its registry type or the
// nearest base type with a script face (cached on the registry entry, so no
// name is looked up), provided it is the static class or below it.
const ClassInfo* RuntimeClass(engine::Object* object, const ClassInfo* staticClass) {
  for (const engine::TypeInfo* t = &object->Type(); t; t = t->base) {
    const auto* c = static_cast<const ClassInfo*>(t->scriptClass);
    if (c && c->registered && (c->IsA(staticClass) || !staticClass->registered)) return c;
  }
  return staticClass->registered ? staticClass : &ClassOf<engine::Object>();
}

}  // namespace

int BoxGc(lua_State* L) {
  if (Box* b = BoxAt(L, 1)) b->~Box();
  return 0;
}

int BoxEq(lua_State* L) {
  Box* a = BoxAt(L, 1);
  Box* b = BoxAt(L, 2);
  bool same = a && b && (a->object ? a->object == b->object : a->owner == b->owner && a->ptr == b->ptr);
  lua_pushboolean(L, same);
  return 1;
}

int BoxToString(lua_State* L) {
  Box* b = BoxAt(L, 1);
  if (!b) return lua_pushliteral(L, "?"), 1;
  if (!Alive(b)) return lua_pushliteral(L, "null"), 1;
  if (b->object) lua_pushfstring(L, "%s (%s)", b->object->name().c_str(), b->cls->name.c_str());
  else lua_pushfstring(L, "%s: %p", b->cls->name.c_str(), b->ptr);
  return 1;
}

// __index of instances: upvalues 1 methods table, 2 property table.
int BoxIndex(lua_State* L) {
  Box* b = static_cast<Box*>(lua_touserdata(L, 1));
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (!lua_isnil(L, -1)) return 1;
  lua_pop(L, 1);
  if (!Alive(b)) return lua_pushnil(L), 1;  // a destroyed object reads as nil
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(2));
  const Member* m = static_cast<const Member*>(lua_touserdata(L, -1));
  if (!m || !m->get) return lua_pushnil(L), 1;
  lua_settop(L, 2);
  return m->get(L, m->getData.get());
}

// __newindex of instances: upvalue 1 property table.
int BoxNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  const Member* m = static_cast<const Member*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  Box* b = static_cast<Box*>(lua_touserdata(L, 1));
  if (!m) return luaL_error(L, "%s has no property '%s'", b->cls->name.c_str(), luaL_checkstring(L, 2));
  if (!m->set) return luaL_error(L, "property %s.%s is read-only", b->cls->name.c_str(), m->name.c_str());
  lua_settop(L, 3);
  return m->set(L, m->setData.get());
}

void* CheckObject(lua_State* L, int idx, const ClassInfo* want) {
  Box* b = BoxAt(L, idx);
  if (!b) {
    luaL_typerror(L, idx, want->name.empty() ? "object" : want->name.c_str());
    return nullptr;
  }
  if (!Alive(b)) {
    luaL_argerror(L, idx, lua_pushfstring(L, "the %s has been destroyed", b->cls->name.c_str()));
    return nullptr;
  }
  void* p = Cast(b, want);
  if (!p) luaL_typerror(L, idx, want->name.empty() ? "object" : want->name.c_str());
  return p;
}

void* ToObject(lua_State* L, int idx, const ClassInfo* want) {
  Box* b = BoxAt(L, idx);
  if (!b || !Alive(b)) return nullptr;
  return Cast(b, want);
}

bool IsObject(lua_State* L, int idx, const ClassInfo* want) {
  if (lua_isnoneornil(L, idx)) return true;
  Box* b = BoxAt(L, idx);
  return b && (!Alive(b) || Cast(b, want));
}

void CheckObjectOrNil(lua_State* L, int idx, const ClassInfo* want) {
  if (lua_isnoneornil(L, idx)) return;
  Box* b = BoxAt(L, idx);
  if (b && !Alive(b)) return;
  if (!b || !Cast(b, want)) luaL_typerror(L, idx, want->name.empty() ? "object" : want->name.c_str());
}

const ClassInfo* ClassAt(lua_State* L, int idx) {
  Box* b = BoxAt(L, idx);
  return b ? b->cls : nullptr;
}

std::shared_ptr<void> SharedOwnerAt(lua_State* L, int idx) {
  Box* b = BoxAt(L, idx);
  return b ? b->owner : nullptr;
}

engine::Object* EngineObjectAt(lua_State* L, int idx) {
  Box* b = BoxAt(L, idx);
  return b && b->object && Alive(b) ? b->object : nullptr;
}

bool IsDestroyedObjectAt(lua_State* L, int idx) {
  Box* b = BoxAt(L, idx);
  return b && !Alive(b);
}

void PushBorrowed(lua_State* L, void* ptr, const ClassInfo* cls) {
  if (!ptr) return lua_pushnil(L);
  if (PushCached(L, ptr, cls, nullptr)) return;
  NewBox(L, ptr, cls)->ptr = ptr;
}

void PushShared(lua_State* L, std::shared_ptr<void> owner, void* ptr, const ClassInfo* cls) {
  if (!ptr) return lua_pushnil(L);
  if (PushCached(L, ptr, cls, nullptr)) return;
  Box* b = NewBox(L, ptr, cls);
  b->ptr = ptr;
  b->owner = std::move(owner);
}

void PushEngineObject(lua_State* L, engine::Object* object, const ClassInfo* staticClass) {
  if (!object || object->IsDestroyed()) return lua_pushnil(L);
  const ClassInfo* cls = RuntimeClass(object, staticClass);
  if (PushCached(L, object, cls, object)) return;
  Box* b = NewBox(L, object, cls);
  b->object = object;
  b->weak = object->weak_from_this();
  b->ptr = cls->fromObject ? cls->fromObject(object) : object;
  // Scene objects belong to the engine; assets (textures, sprites, materials)
  // belong to whoever holds them, a script included.
  if (!dynamic_cast<engine::GameObject*>(object) && !dynamic_cast<engine::Component*>(object))
    b->owner = b->weak.lock();
}

}  // namespace orv::lua
