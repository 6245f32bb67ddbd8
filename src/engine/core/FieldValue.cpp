// SPDX-License-Identifier: MIT
#include "engine/core/FieldValue.h"

#include <cmath>
#include <sstream>

namespace orv::engine {

// Reads a dynamically typed value in the form a caller wants and turns it into text. The readers
// don't treat a wrong kind as an error: numbers fall back to the caller's value and objects to
// nullptr. Describe builds on the same readers.
double FieldValue::asNumber(double fallback) const {
  if (const auto* i = get<int64_t>()) return static_cast<double>(*i);
  if (const auto* d = get<double>()) return *d;
  return fallback;
}

int64_t FieldValue::asInt(int64_t fallback) const {
  if (const auto* i = get<int64_t>()) return *i;
  if (const auto* d = get<double>()) {
    // Out-of-range and non-finite numbers give the fallback rather than a
    // conversion with undefined behaviour.
    if (!std::isfinite(*d) || *d < -9.2e18 || *d > 9.2e18) return fallback;
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The bounds above sit just
    // inside the int64_t range of about 9.22e18.
    return static_cast<int64_t>(std::llround(*d));
  }
  return fallback;
}

// nullptr means either another kind or a handle that yields no object; check kind() to tell them
// apart.
Object* FieldValue::asObject() const {
  const auto* h = get<Handle<Object>>();
  return h ? h->get() : nullptr;
}

const char* KindName(FieldValue::Kind kind) {
  switch (kind) {
    case FieldValue::Kind::None: return "None";
    case FieldValue::Kind::Bool: return "Bool";
    case FieldValue::Kind::Int: return "Int";
    case FieldValue::Kind::Float: return "Float";
    case FieldValue::Kind::String: return "String";
    case FieldValue::Kind::Vector2: return "Vector2";
    case FieldValue::Kind::Vector3: return "Vector3";
    case FieldValue::Kind::Vector4: return "Vector4";
    case FieldValue::Kind::Quaternion: return "Quaternion";
    case FieldValue::Kind::Color: return "Color";
    case FieldValue::Kind::Rect: return "Rect";
    case FieldValue::Kind::Object: return "Object";
    case FieldValue::Kind::Asset: return "Asset";
    case FieldValue::Kind::List: return "List";
  }
  return "?";
}

// Gives texts such as "Bool true", "Int 5" or "List of 3". Kinds without a branch, such as
// Vector3, give their name alone.
std::string Describe(const FieldValue& v) {
  std::ostringstream out;
  out << KindName(v.kind());
  if (const auto* b = v.get<bool>()) out << (*b ? " true" : " false");
  else if (v.isNumber()) out << " " << v.asNumber();
  else if (const auto* s = v.get<std::string>()) out << " '" << *s << "'";
  else if (v.kind() == FieldValue::Kind::Object) out << (v.asObject() ? " '" + v.asObject()->name() + "'" : " null");
  else if (const auto* a = v.get<AssetRef>()) out << " '" << a->name << "'";
  else if (const auto* l = v.asList()) out << " of " << l->size();
  return out.str();
}

}  // namespace orv::engine
