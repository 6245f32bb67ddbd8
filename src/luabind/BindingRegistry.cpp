// SPDX-License-Identifier: MIT
// Runs the bind files' descriptions once and turns them into script tables
// in a state, and writes the annotation file from the same descriptions.
#include "luabind/BindingRegistry.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "luabind/ClassInfo.h"
#include "luabind/FieldProperties.h"
#include "luabind/LuaApi.h"
#include "luabind/Stack.h"

namespace orv::lua {

int BoxGc(lua_State* L);
int BoxEq(lua_State* L);
int BoxToString(lua_State* L);
int BoxIndex(lua_State* L);
int BoxNewIndex(lua_State* L);
void BindEngineClasses();  // engine/EngineBindings.cpp

Member& ClassInfo::AddMember(Member::Kind kind, const std::string& memberName) {
  for (auto& m : members)
    if (m.name == memberName && m.kind == kind) return m;
  members.emplace_back();
  members.back().kind = kind;
  members.back().name = memberName;
  return members.back();
}

namespace {

struct Registry {
  std::vector<std::pair<const char*, BindingRegistry::Binder>> binders;
  std::vector<ClassInfo*> classes;
  std::map<std::string, ClassInfo*, std::less<>> byName;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, int64_t>>>> enums;
  std::map<std::string, std::string, std::less<>> enumDescriptions;
  bool described = false;
};

Registry& R() {
  static Registry r;
  return r;
}

// Calls the overload that fits. upvalue 1: the Member; `selfSlots` is 1 for
// methods (the object is argument 1).
int Dispatch(lua_State* L, const std::vector<Overload>& overloads, int selfSlots, const char* name) {
  if (overloads.size() == 1) return overloads[0].call(L, overloads[0].data.get());
  // A method called with a dot, or on something else: the first form's self
  // check says what was expected.
  if (selfSlots && !ClassAt(L, 1)) return overloads[0].call(L, overloads[0].data.get());
  const int n = lua_gettop(L) - selfSlots;
  for (const auto& o : overloads)
    if (o.arity == n && o.match(L, 1 + selfSlots)) return o.call(L, o.data.get());
  for (const auto& o : overloads)  // right count, wrong types: its checks say which argument
    if (o.arity == n) return o.call(L, o.data.get());
  return luaL_error(L, "no form of %s takes %d arguments", name, n);
}

int CallMethod(lua_State* L) {
  const auto* m = static_cast<const Member*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Dispatch(L, m->overloads, m->kind == Member::Kind::Method ? 1 : 0, m->name.c_str());
}

int CallConstructor(lua_State* L) {
  const auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (lua_toboolean(L, lua_upvalueindex(2))) lua_remove(L, 1);  // __call passes the class table first
  if (c->constructors.empty()) return luaL_error(L, "%s cannot be created by scripts", c->name.c_str());
  return Dispatch(L, c->constructors, 0, c->name.c_str());
}

// Class table __index: upvalue 1 static properties, 2 base class table,
// 3 constants and enumerations (read only).
int ClassIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(3));
  if (!lua_isnil(L, -1)) return 1;
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (const auto* m = static_cast<const Member*>(lua_touserdata(L, -1)); m && m->get) {
    lua_settop(L, 2);
    return m->get(L, m->getData.get());
  }
  lua_pop(L, 1);
  if (lua_istable(L, lua_upvalueindex(2))) {
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(2));
    return 1;
  }
  return lua_pushnil(L), 1;
}

// Class table __newindex: upvalue 1 static properties, 2 the ClassInfo, 3
// constants and enumerations. Other keys are the script's own fields on the
// class table. Constants, enumerations and read-only properties raise an
// error that names the class and the member.
int ClassNewIndex(lua_State* L) {
  const auto* c = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(3));
  const bool constant = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (constant) return luaL_error(L, "%s.%s is a constant and cannot be assigned", c->name.c_str(), lua_tostring(L, 2));
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  const auto* m = static_cast<const Member*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (m) {
    if (!m->set) return luaL_error(L, "%s.%s is read-only", c->name.c_str(), m->name.c_str());
    lua_settop(L, 3);
    return m->set(L, m->setData.get());
  }
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 0;
}

// Gets or creates the table at a dotted global name; leaves it on the stack.
void PushGlobalTable(lua_State* L, const std::string& dotted) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  size_t start = 0;
  while (true) {
    size_t dot = dotted.find('.', start);
    std::string part = dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    lua_getfield(L, -1, part.c_str());
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, part.c_str());
    }
    lua_remove(L, -2);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
}

void PushEnumTable(lua_State* L, const std::vector<std::pair<std::string, int64_t>>& entries) {
  lua_createtable(L, 0, static_cast<int>(entries.size()));
  for (const auto& [k, v] : entries) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
    lua_setfield(L, -2, k.c_str());
  }
}

// Members of a class and its bases, the class's own winning.
std::vector<const Member*> AllMembers(const ClassInfo* c, Member::Kind kind) {
  std::vector<const ClassInfo*> chain;
  for (; c; c = c->base) chain.push_back(c);
  std::map<std::string, const Member*> byName;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& m : (*it)->members)
      if (m.kind == kind) byName[m.name] = &m;
  std::vector<const Member*> out;
  for (auto& [k, m] : byName) out.push_back(m);
  return out;
}

void BuildClass(lua_State* L, ClassInfo* c) {
  // Instance metatable.
  lua_pushlightuserdata(L, c);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const int mt = lua_gettop(L);

  lua_newtable(L);  // methods
  for (const Member* m : AllMembers(c, Member::Kind::Method)) {
    lua_pushlightuserdata(L, const_cast<Member*>(m));
    lua_pushcclosure(L, CallMethod, 1);
    lua_setfield(L, -2, m->name.c_str());
  }
  lua_newtable(L);  // properties
  for (const Member* m : AllMembers(c, Member::Kind::Property)) {
    lua_pushlightuserdata(L, const_cast<Member*>(m));
    lua_setfield(L, -2, m->name.c_str());
  }
  lua_pushvalue(L, -1);
  lua_pushcclosure(L, BoxNewIndex, 1);
  lua_setfield(L, mt, "__newindex");
  lua_pushcclosure(L, BoxIndex, 2);
  lua_setfield(L, mt, "__index");
  lua_pushcfunction(L, BoxGc);
  lua_setfield(L, mt, "__gc");
  lua_pushcfunction(L, BoxToString);
  lua_setfield(L, mt, "__tostring");
  lua_getfield(L, LUA_REGISTRYINDEX, "orv.eq");  // one shared __eq so any two objects compare
  lua_setfield(L, mt, "__eq");
  lua_pushstring(L, c->name.c_str());
  lua_setfield(L, mt, "__metatable");
  lua_pop(L, 1);

  // Class table.
  PushGlobalTable(L, c->name);
  const int ct = lua_gettop(L);
  for (const Member* m : AllMembers(c, Member::Kind::Static)) {
    lua_pushlightuserdata(L, const_cast<Member*>(m));
    lua_pushcclosure(L, CallMethod, 1);
    lua_setfield(L, ct, m->name.c_str());
  }
  if (!c->constructors.empty()) {
    lua_pushlightuserdata(L, c);
    lua_pushboolean(L, 0);
    lua_pushcclosure(L, CallConstructor, 2);
    lua_setfield(L, ct, "New");
  }
  lua_newtable(L);  // class metatable
  lua_pushlightuserdata(L, c);
  lua_pushboolean(L, 1);
  lua_pushcclosure(L, CallConstructor, 2);
  lua_setfield(L, -2, "__call");
  lua_newtable(L);  // static properties
  for (const auto& m : c->members) {
    if (m.kind != Member::Kind::StaticProperty) continue;
    lua_pushlightuserdata(L, const_cast<Member*>(&m));
    lua_setfield(L, -2, m.name.c_str());
  }
  const int statics = lua_gettop(L);
  if (c->base && c->base->registered) PushGlobalTable(L, c->base->name);
  else lua_pushnil(L);
  lua_newtable(L);  // constants and enumerations, behind __index so that assignments reach __newindex
  const int constants = lua_gettop(L);
  for (const auto& m : c->members) {
    if (m.kind == Member::Kind::Constant) {
      if (m.constantIsString) lua_pushlstring(L, m.text.data(), m.text.size());
      else lua_pushnumber(L, m.number);
      lua_setfield(L, constants, m.name.c_str());
    } else if (m.kind == Member::Kind::Enum) {
      PushEnumTable(L, m.entries);
      lua_setfield(L, constants, m.name.c_str());
    }
  }
  lua_pushvalue(L, statics);
  lua_pushlightuserdata(L, c);
  lua_pushvalue(L, constants);
  lua_pushcclosure(L, ClassNewIndex, 3);
  lua_setfield(L, statics - 1, "__newindex");
  lua_pushcclosure(L, ClassIndex, 3);  // statics, base, constants
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, ct);
  lua_pop(L, 1);
}

}  // namespace

bool BindingRegistry::AddBinder(const char* name, Binder binder) {
  R().binders.emplace_back(name, binder);
  return true;
}

void BindingRegistry::AddClass(ClassInfo* info) {
  auto& r = R();
  if (!info->registered) r.classes.push_back(info);
  info->registered = true;
  r.byName[info->name] = info;
}

void BindingRegistry::AddEnum(const std::string& name, std::vector<std::pair<std::string, int64_t>> entries,
                              std::string description) {
  R().enumDescriptions[name] = std::move(description);
  for (auto& e : R().enums)
    if (e.first == name) {
      e.second = std::move(entries);
      return;
    }
  R().enums.emplace_back(name, std::move(entries));
}

void BindingRegistry::Describe() {
  auto& r = R();
  if (r.described) return;
  r.described = true;
  BindEngineClasses();
  // The order of static initialisers across files is unspecified; sort so
  // every run sees the same order.
  std::stable_sort(r.binders.begin(), r.binders.end(),
                   [](const auto& a, const auto& b) { return std::string_view(a.first) < b.first; });
  for (auto& [name, binder] : r.binders) binder();
  LinkRegistryTypes(r.classes);
}

const std::vector<ClassInfo*>& BindingRegistry::classes() {
  Describe();
  return R().classes;
}

const std::vector<std::pair<std::string, BindingRegistry::EnumEntries>>& BindingRegistry::enums() {
  Describe();
  return R().enums;
}

const std::string& BindingRegistry::EnumDescription(const std::string& name) {
  static const std::string none;
  auto it = R().enumDescriptions.find(name);
  return it == R().enumDescriptions.end() ? none : it->second;
}

const ClassInfo* BindingRegistry::FindClass(const std::string& name) {
  auto& r = R();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

void BindingRegistry::BindAll(lua_State* L) {
  Describe();
  auto& r = R();
  const int top = lua_gettop(L);
  lua_pushcfunction(L, BoxEq);
  lua_setfield(L, LUA_REGISTRYINDEX, "orv.eq");
  // First every metatable, so that classes can refer to each other.
  for (ClassInfo* c : r.classes) {
    lua_newtable(L);
    lua_pushlightuserdata(L, c);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);  // registry[class] = metatable
    lua_pushlightuserdata(L, c);
    lua_rawset(L, LUA_REGISTRYINDEX);  // registry[metatable] = class
  }
  // Base classes first, so a derived class table can find its base's.
  std::vector<ClassInfo*> order;
  std::set<const ClassInfo*> done;
  std::function<void(ClassInfo*)> visit = [&](ClassInfo* c) {
    if (done.count(c)) return;
    done.insert(c);
    if (c->base && c->base->registered) visit(const_cast<ClassInfo*>(c->base));
    order.push_back(c);
  };
  for (ClassInfo* c : r.classes) visit(c);
  for (ClassInfo* c : order) BuildClass(L, c);
  for (const auto& [name, entries] : r.enums) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
      PushEnumTable(L, entries);
      lua_setglobal(L, name.c_str());
    } else {
      PushGlobalTable(L, name.substr(0, dot));
      PushEnumTable(L, entries);
      lua_setfield(L, -2, name.substr(dot + 1).c_str());
      lua_pop(L, 1);
    }
  }
  lua_settop(L, top);
}

}  // namespace orv::lua
