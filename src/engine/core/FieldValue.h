// SPDX-License-Identifier: MIT
// FieldValue: one value of a component field, as the type registry reads and
// writes it (TypeRegistry.h). It is the engine's own variant, so copies,
// object templates and the script layer all speak the same thing without the
// engine knowing of Lua.
//
// Kinds and what they hold:
//   None        nothing (a null reference reads as None or as an empty Object/Asset)
//   Bool        bool
//   Int         int64_t (integers and enumerations)
//   Float       double
//   String      std::string (UTF-8)
//   Vector2/3/4 glm::vec2 / vec3 / vec4
//   Quaternion  glm::quat
//   Color       engine::Color
//   Rect        engine::Rect
//   Object      Handle<Object>: a game object or component (reads as null once destroyed)
//   Asset       AssetRef: an asset by name, with the asset itself once resolved
//   List        std::vector<FieldValue>
#pragma once

#include <any>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Object.h"
#include "engine/gfx/Color.h"
#include "engine/ui/Rect.h"

namespace orv::engine {

// An asset reference. `name` is how the asset is known where it was loaded
// from (a bundle's asset name); `asset` holds the asset as the field's own
// smart pointer type (std::shared_ptr<Font>, std::shared_ptr<Sprite>, ...)
// once resolved, and is empty while only the name is known. Setting a field
// from a name-only reference asks the asset resolver (TypeRegistry.h).
struct AssetRef {
  std::string name;
  std::any asset;

  bool empty() const { return name.empty() && !asset.has_value(); }
  // Same name, and both unresolved or both resolved.
  friend bool operator==(const AssetRef& a, const AssetRef& b) {
    return a.name == b.name && a.asset.has_value() == b.asset.has_value();
  }
};

class FieldValue {
 public:
  enum class Kind { None, Bool, Int, Float, String, Vector2, Vector3, Vector4, Quaternion, Color, Rect, Object, Asset, List };
  using List = std::vector<FieldValue>;

  FieldValue() = default;
  FieldValue(std::nullptr_t) {}
  FieldValue(bool b) : v_(b) {}
  FieldValue(int n) : v_(static_cast<int64_t>(n)) {}
  FieldValue(int64_t n) : v_(n) {}
  FieldValue(double n) : v_(n) {}
  FieldValue(float n) : v_(static_cast<double>(n)) {}
  FieldValue(const char* s) : v_(std::string(s)) {}
  FieldValue(std::string s) : v_(std::move(s)) {}
  FieldValue(const glm::vec2& v) : v_(v) {}
  FieldValue(const glm::vec3& v) : v_(v) {}
  FieldValue(const glm::vec4& v) : v_(v) {}
  FieldValue(const glm::quat& q) : v_(q) {}
  FieldValue(const Color& c) : v_(c) {}
  FieldValue(const Rect& r) : v_(r) {}
  FieldValue(Object* o) : v_(Handle<Object>(o)) {}
  FieldValue(Handle<Object> h) : v_(std::move(h)) {}
  FieldValue(AssetRef a) : v_(std::move(a)) {}
  FieldValue(List l) : v_(std::move(l)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNone() const { return kind() == Kind::None; }

  // The held value, or nullptr when the kind differs.
  template <class T>
  const T* get() const {
    return std::get_if<T>(&v_);
  }
  // Numbers: Int and Float both read as either.
  bool isNumber() const { return kind() == Kind::Int || kind() == Kind::Float; }
  double asNumber(double fallback = 0) const;
  int64_t asInt(int64_t fallback = 0) const;
  // nullptr unless an Object kind whose object is still alive.
  Object* asObject() const;
  const List* asList() const { return get<List>(); }

  friend bool operator==(const FieldValue& a, const FieldValue& b) { return a.v_ == b.v_; }

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, glm::vec2, glm::vec3, glm::vec4, glm::quat, Color,
               Rect, Handle<Object>, AssetRef, List>
      v_;
};

// A short description for log lines ("Float 2.5", "Object 'Panel'").
std::string Describe(const FieldValue& v);
const char* KindName(FieldValue::Kind kind);

}  // namespace orv::engine
