// SPDX-License-Identifier: MIT
// The description of one engine or client type in the type registry: its
// name, its base, how to make one and its fields. See TypeRegistry.h for how
// a type is declared and how fields are read and written.
//
// TypeOf<T>() is the one TypeInfo of a C++ type. Its address never changes,
// so it can be taken during static initialisation, before the type has been
// declared; a type never declared keeps its name (T::kTypeName) and, for a
// component, Component as its base, and has no fields and no maker.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/FieldValue.h"

namespace orv::engine {

class Object;
class Component;
struct TypeInfo;

// What a field holds. Bool..Rect are plain values; Enum is an Int with names;
// Object refers to a game object or component (`objectType` says which);
// Asset refers to an asset by name (`assetKind` says which kind); List holds
// values of `elementType`.
enum class FieldType { Bool, Int, Float, String, Vector2, Vector3, Vector4, Quaternion, Color, Rect, Enum, Object, Asset, List };
const char* FieldTypeName(FieldType type);

// Results of writing a field (TypeRegistry::SetField).
#define ORV_FIELD_STATUS(X)                                      \
  X(Ok, "ok")                                                    \
  X(NoSuchField, "no such field")                                \
  X(ReadOnly, "the field is read-only")                          \
  X(WrongType, "the value has the wrong type for the field")     \
  X(UnknownEnumName, "the name is not one of the enumeration's") \
  X(AssetNotFound, "no asset of that name")                      \
  X(Failed, "the setter failed")
enum class FieldStatus {
#define ORV_FIELD_STATUS_ENUM(name, text) name,
  ORV_FIELD_STATUS(ORV_FIELD_STATUS_ENUM)
#undef ORV_FIELD_STATUS_ENUM
};
const char* FieldStatusText(FieldStatus status);

// Names of an enumeration's values, in declaration order.
struct EnumInfo {
  std::string name;  // "FontStyle"
  std::vector<std::pair<std::string, int64_t>> entries;
  // The value of a name; false when absent.
  bool Lookup(std::string_view valueName, int64_t* out) const;
  // The name of a value; "" when it has none.
  std::string_view NameOf(int64_t value) const;
};

// The one EnumInfo of an enumeration type (filled by TypeBuilder::Enum).
template <class E>
EnumInfo& EnumInfoOf() {
  static EnumInfo info;
  return info;
}

// Finds an asset of a kind by name: returns it as the field's smart pointer
// type held in a std::any (std::shared_ptr<Font> for a Font field), or an
// empty std::any when there is none. `kind` is the field's assetKind.
using AssetResolver = std::function<std::any(std::string_view kind, std::string_view name)>;

struct FieldInfo {
  std::string name;
  FieldType type = FieldType::Float;
  FieldType elementType = FieldType::Float;  // List: the type of its items
  const TypeInfo* objectType = nullptr;      // Object (or a List of them): the type referred to
  std::string assetKind;                     // Asset (or a List of them): "Font", "Sprite", ...
  const EnumInfo* enumInfo = nullptr;        // Enum (or a List of them)
  bool readOnly = false;                     // no setter: never written, never copied
  std::string description;                   // one line for readers of the API (TypeBuilder::Doc)
  // Reads the field of an object of the declaring type (or derived).
  std::function<FieldValue(const Object&)> get;
  // Writes it. The value has already been normalised by TypeRegistry::SetField:
  // enumeration names are numbers, asset names are resolved.
  std::function<FieldStatus(Object&, const FieldValue&)> set;
};

struct TypeInfo {
  std::string name;                // as scripts and data know it ("Camera")
  const TypeInfo* base = nullptr;  // nullptr for Object
  // A new default instance; empty for types that cannot be made by name
  // (abstract ones, GameObject, Transform).
  std::function<std::shared_ptr<Component>()> make;
  std::vector<FieldInfo> fields;  // this type's own; the base's are on the base
  bool declared = false;          // declared with ORV_TYPE (or TypeRegistry::Declare)
  // The binding layer's description of the class, set when the class is
  // exposed to scripts; opaque to the engine. Read by the binding layer on
  // every push, so it looks for no name.
  const void* scriptClass = nullptr;

  bool IsA(const TypeInfo& other) const;
  bool IsA(std::string_view typeName) const;  // this type or a base has that name
  // A field of this type or of a base; nullptr when none.
  const FieldInfo* FindField(std::string_view fieldName) const;
  // Every field, the base's first.
  std::vector<const FieldInfo*> AllFields() const;
};

// The TypeInfo of Component (TypeOf<Component>()), the default base of components.
const TypeInfo& TypeOfComponent();

namespace detail {
template <class T>
TypeInfo NewTypeInfo() {
  TypeInfo info;
  if constexpr (requires { T::kTypeName; }) info.name = std::string(T::kTypeName);
  if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<Component, T>) info.base = &TypeOfComponent();
  return info;
}
}  // namespace detail

template <class T>
TypeInfo& TypeOf() {
  static TypeInfo info = detail::NewTypeInfo<T>();
  return info;
}

}  // namespace orv::engine
