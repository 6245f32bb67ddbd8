// SPDX-License-Identifier: MIT
// The description of one script-visible class: its name, base, members and
// how to call them. Built once per process by the bind files (Class<T>) and
// turned into script tables in every State (BindingRegistry::BindAll).
// Holds no Lua values, so it outlives every state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace orv::engine {
class Object;
struct FieldInfo;
struct TypeInfo;
}

namespace orv::lua {

// Lua type names are looked up when the annotations are written: a class
// named later in the descriptions is known by then.
using TypeNameFn = const char* (*)();

// One callable form of a method, static function or constructor.
struct Overload {
  int (*call)(lua_State* L, const void* data) = nullptr;
  std::shared_ptr<const void> data;  // the function or member pointer
  int arity = 0;                     // script arguments, self not counted
  bool (*match)(lua_State* L, int first) = nullptr;
  std::vector<TypeNameFn> params;    // Lua type names, for annotations
  std::vector<std::string> paramNames;  // the declaration's parameter names (Class::Doc)
  TypeNameFn returns = nullptr;      // null for none
};

struct Member {
  enum class Kind { Method, Static, Property, StaticProperty, Constant, Enum };
  Kind kind = Kind::Method;
  std::string name;
  std::vector<Overload> overloads;
  // Properties: getter pushes one value; setter reads the value at index 3.
  int (*get)(lua_State* L, const void* data) = nullptr;
  int (*set)(lua_State* L, const void* data) = nullptr;
  std::shared_ptr<const void> getData, setData;
  TypeNameFn type = nullptr;  // Lua type name of a property or constant
  // A property made from a field of the type registry (its type name comes
  // from the field); nullptr for the others.
  const engine::FieldInfo* field = nullptr;
  // Constants: a number or a string.
  bool constantIsString = false;
  double number = 0;
  std::string text;
  // Enumerations: names and values, in declaration order.
  std::vector<std::pair<std::string, int64_t>> entries;
  std::string description;  // one line, for the annotation file (Class::Doc)
};

struct ClassInfo {
  std::string name;  // may be dotted ("Packet.EncodingType")
  const ClassInfo* base = nullptr;
  void* (*toBase)(void*) = nullptr;            // this class's pointer -> base's
  void* (*fromObject)(engine::Object*) = nullptr;  // engine classes only
  bool engineObject = false;
  // Engine classes: the type registry's entry, whose fields become
  // properties and whose base gives the script base when none is named.
  const engine::TypeInfo* type = nullptr;
  bool registered = false;
  std::vector<Overload> constructors;
  std::vector<Member> members;
  std::string description;  // one line, for the annotation file (Class::Doc)

  bool IsA(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->base)
      if (c == other) return true;
    return false;
  }
  Member& AddMember(Member::Kind kind, const std::string& memberName);
};

// One ClassInfo per native type.
template <class T>
ClassInfo& ClassOf() {
  static ClassInfo info;
  return info;
}

}  // namespace orv::lua
