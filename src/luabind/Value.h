// SPDX-License-Identifier: MIT
// Value: what crosses the boundary between native code and scripts when the
// types are not fixed at compile time (argument arrays of Lua.DoFunction,
// results of LazyDoFunction, bound callback arguments).
//
// Kinds: nil, boolean, number (Lua 5.1 numbers are doubles), string (any
// bytes), engine object (a weak handle: reads as nil once destroyed), other
// script-visible object, the five value types, table and function (kept as
// references into the state they came from).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Object.h"
#include "engine/gfx/Color.h"
#include "luabind/Ref.h"
#include "luabind/ValueTypes.h"

namespace orv::lua {

class Value {
 public:
  enum class Kind { Nil, Boolean, Number, String, Object, Vector2, Vector3, Color, Quaternion, Rect, Table, Function, Userdata };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int n) : v_(static_cast<double>(n)) {}
  Value(unsigned n) : v_(static_cast<double>(n)) {}
  Value(int64_t n) : v_(static_cast<double>(n)) {}
  Value(double n) : v_(n) {}
  Value(float n) : v_(static_cast<double>(n)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(engine::Object* o) : v_(ObjectBox{engine::Handle<engine::Object>(o)}) {}
  Value(const glm::vec2& v) : v_(v) {}
  Value(const glm::vec3& v) : v_(v) {}
  Value(const engine::Color& c) : v_(c) {}
  Value(const glm::quat& q) : v_(q) {}
  Value(const Rect& r) : v_(r) {}

  // A table or function (or other script value) kept by reference.
  static Value FromRef(Kind kind, Ref ref);

  Kind kind() const;
  bool isNil() const { return kind() == Kind::Nil; }

  bool asBool() const;           // Lua truth: everything but nil and false
  double asNumber(double fallback = 0) const;
  int64_t asInt(int64_t fallback = 0) const;
  std::string asString() const;  // numbers in Lua's own format; "" otherwise
  engine::Object* asObject() const;  // nullptr once destroyed
  template <class T>
  T* asObject() const {
    return dynamic_cast<T*>(asObject());
  }
  glm::vec2 asVector2() const;
  glm::vec3 asVector3() const;
  engine::Color asColor() const;
  glm::quat asQuaternion() const;
  Rect asRect() const;
  const Ref& ref() const;  // tables, functions, userdata; empty otherwise
  // The referenced Lua object's address: the same function (table, userdata)
  // gives the same pointer, so listeners can be told apart. nullptr otherwise.
  const void* identity() const;

  // A short description for logs and error messages ("number 3", "table").
  std::string Describe() const;

 private:
  struct ObjectBox {
    engine::Handle<engine::Object> handle;
  };
  struct RefBox {
    Kind kind;
    Ref ref;
  };
  std::variant<std::monostate, bool, double, std::string, ObjectBox, glm::vec2, glm::vec3, engine::Color, glm::quat,
               Rect, RefBox>
      v_;
};

// An argument array.
using Args = std::vector<Value>;

}  // namespace orv::lua
