// SPDX-License-Identifier: MIT
#include "engine/core/TypeInfo.h"

#include "engine/core/Component.h"

namespace orv::engine {

// Answers questions about type descriptions: the text of field types and statuses, enumeration
// names to values and back, and what a type inherits. The inheritance methods start at the type
// itself and follow base until it is null, so inherited fields need no copy on the derived type.
// One IsA compares addresses, which works because TypeOf keeps a single TypeInfo per C++ type.
const TypeInfo& TypeOfComponent() { return TypeOf<Component>(); }

const char* FieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::Bool: return "Bool";
    case FieldType::Int: return "Int";
    case FieldType::Float: return "Float";
    case FieldType::String: return "String";
    case FieldType::Vector2: return "Vector2";
    case FieldType::Vector3: return "Vector3";
    case FieldType::Vector4: return "Vector4";
    case FieldType::Quaternion: return "Quaternion";
    case FieldType::Color: return "Color";
    case FieldType::Rect: return "Rect";
    case FieldType::Enum: return "Enum";
    case FieldType::Object: return "Object";
    case FieldType::Asset: return "Asset";
    case FieldType::List: return "List";
  }
  return "?";
}

// The cases are expanded from the same list as the enumeration, so a status added there gets its
// text here too.
const char* FieldStatusText(FieldStatus status) {
  switch (status) {
#define ORV_FIELD_STATUS_TEXT(name, text) \
  case FieldStatus::name: return text;
    ORV_FIELD_STATUS(ORV_FIELD_STATUS_TEXT)
#undef ORV_FIELD_STATUS_TEXT
  }
  return "?";
}

bool EnumInfo::Lookup(std::string_view valueName, int64_t* out) const {
  for (const auto& [k, v] : entries)
    if (k == valueName) return *out = v, true;
  return false;
}

// When two names share a value, the first declared wins. The view points into entries, so it holds
// only until they are filled again.
std::string_view EnumInfo::NameOf(int64_t value) const {
  for (const auto& [k, v] : entries)
    if (v == value) return k;
  return {};
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

bool TypeInfo::IsA(std::string_view typeName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t->name == typeName) return true;
  return false;
}

// The nearest declaration wins: a field redeclared on a derived type hides the base's field of
// that name.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  // The chain was gathered from derived to base, so it is read backwards: B based on A is held as
  // B, A and gives A's fields, then B's.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const FieldInfo& f : (*it)->fields) out.push_back(&f);
  return out;
}

}  // namespace orv::engine
