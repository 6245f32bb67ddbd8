// SPDX-License-Identifier: MIT
#include "luabind/Value.h"

#include <cmath>
#include <cstdio>

#include "luabind/LuaApi.h"

namespace orv::lua {

// Works out what a Value holds and hands it to native callers in the type they ask for. kind()
// turns the variant's position, and whether a handle or reference is still valid, into a Kind.
// asBool and Describe switch on that, while the other readers test the stored alternative directly
// and give a default on a mismatch. FromRef drops an invalid Ref, so the result is nil rather than
// an empty table or function.
Value Value::FromRef(Kind kind, Ref ref) {
  Value v;
  if (ref.valid()) v.v_ = RefBox{kind, std::move(ref)};
  return v;
}

Value::Kind Value::kind() const {
  // The case numbers are positions in the variant declared in Value.h, so reordering or inserting
  // an alternative there means renumbering here.
  switch (v_.index()) {
    case 0: return Kind::Nil;
    case 1: return Kind::Boolean;
    case 2: return Kind::Number;
    case 3: return Kind::String;
    case 4: return std::get<ObjectBox>(v_).handle ? Kind::Object : Kind::Nil;
    case 5: return Kind::Vector2;
    case 6: return Kind::Vector3;
    case 7: return Kind::Color;
    case 8: return Kind::Quaternion;
    case 9: return Kind::Rect;
    default: {
      const auto& r = std::get<RefBox>(v_);
      return r.ref.valid() ? r.kind : Kind::Nil;
    }
  }
}

bool Value::asBool() const {
  switch (kind()) {
    case Kind::Nil: return false;
    case Kind::Boolean: return std::get<bool>(v_);
    default: return true;
  }
}

// The whole text must parse: "12" gives 12, while "12px" stops at 'p' and an empty string consumes
// nothing, so both give the fallback.
double Value::asNumber(double fallback) const {
  if (auto* d = std::get_if<double>(&v_)) return *d;
  if (auto* s = std::get_if<std::string>(&v_)) {
    // Lua converts numeric strings in arithmetic; do the same.
    char* end = nullptr;
    double d = std::strtod(s->c_str(), &end);
    if (end && end != s->c_str() && *end == '\0') return d;
  }
  return fallback;
}

int64_t Value::asInt(int64_t fallback) const {
  // NaN marks "not a number" here, so a stored NaN also gives the fallback. The limits sit just
  // inside the int64_t range, since casting a double beyond it is undefined. The cast truncates
  // toward zero: -2.7 becomes -2.
  double d = asNumber(std::nan(""));
  if (std::isnan(d) || d < -9.2e18 || d > 9.2e18) return fallback;
  return static_cast<int64_t>(d);
}

std::string Value::asString() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  if (auto* d = std::get_if<double>(&v_)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14g", *d);  // LUA_NUMBER_FMT
    return buf;
  }
  return {};
}

engine::Object* Value::asObject() const {
  if (auto* o = std::get_if<ObjectBox>(&v_)) return o->handle.get();
  return nullptr;
}

glm::vec2 Value::asVector2() const {
  if (auto* v = std::get_if<glm::vec2>(&v_)) return *v;
  if (auto* v = std::get_if<glm::vec3>(&v_)) return {v->x, v->y};
  return {};
}
glm::vec3 Value::asVector3() const {
  if (auto* v = std::get_if<glm::vec3>(&v_)) return *v;
  if (auto* v = std::get_if<glm::vec2>(&v_)) return {v->x, v->y, 0};
  return {};
}
engine::Color Value::asColor() const {
  if (auto* v = std::get_if<engine::Color>(&v_)) return *v;
  return engine::Color::Clear();
}
glm::quat Value::asQuaternion() const {
  if (auto* v = std::get_if<glm::quat>(&v_)) return *v;
  return glm::quat(1, 0, 0, 0);
}
Rect Value::asRect() const {
  if (auto* v = std::get_if<Rect>(&v_)) return *v;
  return {};
}

// The empty Ref is static because a reference to it is returned.
const Ref& Value::ref() const {
  static const Ref empty;
  if (auto* r = std::get_if<RefBox>(&v_)) return r->ref;
  return empty;
}

const void* Value::identity() const {
  lua_State* L = ref().Push();
  if (!L) return nullptr;
  const void* p = lua_topointer(L, -1);
  lua_pop(L, 1);
  return p;
}

std::string Value::Describe() const {
  switch (kind()) {
    case Kind::Nil: return "nil";
    case Kind::Boolean: return asBool() ? "boolean true" : "boolean false";
    case Kind::Number: return "number " + asString();
    case Kind::String: return "string";
    // Dereferencing is fine here because kind() reports Object only while the handle is live.
    case Kind::Object: return "object " + asObject()->name();
    case Kind::Vector2: return "Vector2";
    case Kind::Vector3: return "Vector3";
    case Kind::Color: return "Color";
    case Kind::Quaternion: return "Quaternion";
    case Kind::Rect: return "Rect";
    case Kind::Table: return "table";
    case Kind::Function: return "function";
    case Kind::Userdata: return "userdata";
  }
  return "?";
}

}  // namespace orv::lua
