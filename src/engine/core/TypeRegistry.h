// SPDX-License-Identifier: MIT
// The type registry: one entry per engine or client type, declared once,
// beside the class, with its name, its base, how to make one, and its
// fields. Everything that needs to know a type's fields reads them here:
// Instantiate and Component::Clone (copies), object templates (the assets
// layer), the script faces (properties, base class, AddComponent by name) and
// the annotation writer. Nothing else lists a component's fields.
//
// Declaring a type (in the class's .cpp file, at namespace scope):
//
//   ORV_TYPE(Camera, Component) {
//     type.Field("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor)
//         .Field("depth", &Camera::depth, &Camera::setDepth)
//         .Field("cullingMask", &Camera::cullingMask);         // a data member
//   }
//   ORV_TYPE(Text, Graphic) {
//     type.Enum<FontStyle>("FontStyle", {{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}})
//         .Field("fontStyle", &Text::fontStyle)                 // an Enum field (names above)
//         .Asset("font", "Font", &Text::font, &Text::setFont);  // an asset reference by name
//   }
//
// The class itself carries ORV_COMPONENT(Name) (Component.h), which gives it
// kTypeName and Type(). The block runs during static initialisation, so the
// engine and client libraries are linked whole (orv_link_client). A type
// that is never declared still has a TypeInfo (its name, Component as base)
// but no fields and no maker; its copies come from Clone().
//
// Field forms (TypeBuilder):
//   Field(name, &T::member)                 data member, read and written
//   Field(name, getter, setter)             member functions (the getter const,
//                                           returning V or const V&; the setter
//                                           taking V or const V&) or callables
//                                           taking (const T&) and (T&, V)
//   ReadOnly(name, getter)                  read only: never written nor copied
//   Asset(name, kind, getter, setter)       std::shared_ptr<A> (or a list of them)
//   Asset(name, kind, &T::member)           for an asset held by the component
// C++ field types and what they become (FieldType / FieldValue kind):
//   bool -> Bool; integers -> Int; float, double -> Float; std::string -> String;
//   glm::vec2/vec3/vec4 -> Vector2/3/4; glm::quat -> Quaternion; Color; Rect;
//   enumerations -> Enum (Int, names from Enum<E>); T* or Handle<T> with T an
//   engine Object -> Object; std::shared_ptr<A> -> Asset; std::vector<X> -> List.
//
// Reading and writing fields by name (object templates do this):
//
//   const FieldInfo* f = TypeRegistry::FindField(*component, "fontSize");
//   FieldValue v = TypeRegistry::GetField(*component, "fontSize");
//   FieldStatus s = TypeRegistry::SetField(*component, "fontSize", FieldValue(24));
//   s = TypeRegistry::SetField(*text, "fontStyle", FieldValue("Bold"));    // enum by name
//   s = TypeRegistry::SetField(*text, "font", FieldValue(AssetRef{"Main"}), &resolver);
//
// SetField accepts, for an Int or Float field, either number kind; for a
// Vector2 field a Vector3 (z dropped) and the other way round (z = 0); for a
// Color a Vector4; for an Enum a number or a String naming a value; for an
// Asset an AssetRef or a String (the name), resolved through the resolver
// given or, when none is given, the one installed with SetAssetResolver; for
// an Object a handle of the field's object type (or None for null). A wrong
// value changes nothing and gives a status other than Ok. An exception from
// a setter is written to the log and gives Failed.
//
// Threads: declare types during static initialisation or on the main thread;
// read and write fields on the main thread.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace orv::engine {

// Originals -> copies, filled by Instantiate while it copies a tree, so that
// references inside the copied tree point into the copy.
using ObjectMap = std::unordered_map<const Object*, Object*>;

template <class T>
class TypeBuilder;

class TypeRegistry {
 public:
  // Declares T with base `Base` (ORV_TYPE calls this): sets the base, a maker
  // for a default-constructible component, runs `describe` for the fields and
  // lists the type under its name. A later declaration of the same name
  // replaces the earlier one in the name lookup.
  template <class T, class Base>
  static bool Declare(void (*describe)(TypeBuilder<T>&));
  // Lists a type under info.name (info must live for the whole process).
  static void Add(TypeInfo& info);

  // The type of that name; nullptr when none.
  static const TypeInfo* Find(std::string_view name);
  // Every listed type, sorted by name.
  static std::vector<const TypeInfo*> Types();
  // A new component of the named type; nullptr for an unknown name or a
  // type that cannot be made by name.
  static std::shared_ptr<Component> Create(std::string_view name);

  // Fields of an object's dynamic type (Object::Type()), inherited ones included.
  static const FieldInfo* FindField(const Object& object, std::string_view name);
  // None when the field does not exist (status NoSuchField).
  static FieldValue GetField(const Object& object, std::string_view name, FieldStatus* status = nullptr);
  [[nodiscard]] static FieldStatus SetField(Object& object, std::string_view name, const FieldValue& value,
                                            const AssetResolver* resolver = nullptr);
  [[nodiscard]] static FieldStatus SetField(Object& object, const FieldInfo& field, const FieldValue& value,
                                            const AssetResolver* resolver = nullptr);

  // What SetField does before it calls the field's setter: puts `value` in
  // the setter's form (enumeration names to numbers, asset names resolved).
  // For callers that call FieldInfo::set themselves inside their own
  // exception boundary (the script layer).
  [[nodiscard]] static FieldStatus Prepare(const FieldInfo& field, const FieldValue& value, FieldValue& out,
                                           const AssetResolver* resolver = nullptr);

  // The resolver used when SetField is given none; empty by default (asset
  // names then give AssetNotFound). The assets layer installs its own.
  static void SetAssetResolver(AssetResolver resolver);
  static const AssetResolver& assetResolver();

  // Copies every written field (not read-only ones) of `from` into `to`,
  // which has the same type (or a derived one). Object references found in
  // `map` are pointed at their copies; others are kept. Fields that refuse
  // the value are written to the log and skipped.
  static void CopyFields(const Object& from, Object& to, const ObjectMap* map = nullptr);
  // A new component of the original's type with its fields (the default
  // Component::Clone); nullptr when the type has no maker.
  static std::shared_ptr<Component> Copy(const Component& original, const ObjectMap* map = nullptr);
};

namespace detail {

// How a C++ field type maps to a FieldType and a FieldValue.
template <class V, class Enable = void>
struct FieldTraits {
  static_assert(sizeof(V) == 0,
                "no field type for this C++ type (asset references are declared with TypeBuilder::Asset)");
};

template <>
struct FieldTraits<bool> {
  static void Describe(FieldInfo& f) { f.type = FieldType::Bool; }
  static FieldValue To(bool v) { return FieldValue(v); }
  static bool From(const FieldValue& v, bool& out) {
    if (const bool* b = v.get<bool>()) return out = *b, true;
    return false;
  }
};
template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
  static void Describe(FieldInfo& f) { f.type = FieldType::Int; }
  static FieldValue To(V v) { return FieldValue(static_cast<int64_t>(v)); }
  static bool From(const FieldValue& v, V& out) {
    if (!v.isNumber()) return false;
    out = static_cast<V>(v.asInt());
    return true;
  }
};
template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_floating_point_v<V>>> {
  static void Describe(FieldInfo& f) { f.type = FieldType::Float; }
  static FieldValue To(V v) { return FieldValue(static_cast<double>(v)); }
  static bool From(const FieldValue& v, V& out) {
    if (!v.isNumber()) return false;
    out = static_cast<V>(v.asNumber());
    return true;
  }
};
template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_enum_v<V>>> {
  static void Describe(FieldInfo& f) {
    f.type = FieldType::Enum;
    f.enumInfo = &EnumInfoOf<V>();
  }
  static FieldValue To(V v) { return FieldValue(static_cast<int64_t>(v)); }
  static bool From(const FieldValue& v, V& out) {
    if (!v.isNumber()) return false;
    out = static_cast<V>(v.asInt());
    return true;
  }
};
template <>
struct FieldTraits<std::string> {
  static void Describe(FieldInfo& f) { f.type = FieldType::String; }
  static FieldValue To(const std::string& v) { return FieldValue(v); }
  static bool From(const FieldValue& v, std::string& out) {
    if (const std::string* s = v.get<std::string>()) return out = *s, true;
    return false;
  }
};
bool ToVector2(const FieldValue& v, glm::vec2& out);
bool ToVector3(const FieldValue& v, glm::vec3& out);
bool ToVector4(const FieldValue& v, glm::vec4& out);
bool ToColor(const FieldValue& v, Color& out);
#define ORV_FIELD_PLAIN(CppType, Type, Convert)                          \
  template <>                                                            \
  struct FieldTraits<CppType> {                                          \
    static void Describe(FieldInfo& f) { f.type = FieldType::Type; }     \
    static FieldValue To(const CppType& v) { return FieldValue(v); }     \
    static bool From(const FieldValue& v, CppType& out) { return Convert; } \
  };
ORV_FIELD_PLAIN(glm::vec2, Vector2, ToVector2(v, out))
ORV_FIELD_PLAIN(glm::vec3, Vector3, ToVector3(v, out))
ORV_FIELD_PLAIN(glm::vec4, Vector4, ToVector4(v, out))
ORV_FIELD_PLAIN(Color, Color, ToColor(v, out))
ORV_FIELD_PLAIN(glm::quat, Quaternion, (v.get<glm::quat>() ? (out = *v.get<glm::quat>(), true) : false))
ORV_FIELD_PLAIN(Rect, Rect, (v.get<Rect>() ? (out = *v.get<Rect>(), true) : false))
#undef ORV_FIELD_PLAIN

// Engine objects: raw pointers and handles. None (or a destroyed object)
// reads as null; an object of another type is refused.
template <class T>
bool ToObject(const FieldValue& v, T*& out) {
  if (v.isNone()) return out = nullptr, true;
  const Handle<Object>* h = v.get<Handle<Object>>();
  if (!h) return false;
  Object* o = h->get();
  if (!o) return out = nullptr, true;
  out = dynamic_cast<T*>(o);
  return out != nullptr;
}
template <class T>
struct FieldTraits<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
  static void Describe(FieldInfo& f) {
    f.type = FieldType::Object;
    f.objectType = &TypeOf<std::remove_const_t<T>>();
  }
  static FieldValue To(T* v) { return FieldValue(const_cast<Object*>(static_cast<const Object*>(v))); }
  static bool From(const FieldValue& v, T*& out) {
    std::remove_const_t<T>* p = nullptr;
    if (!ToObject(v, p)) return false;
    return out = p, true;
  }
};
template <class T>
struct FieldTraits<Handle<T>> {
  static void Describe(FieldInfo& f) { FieldTraits<T*>::Describe(f); }
  static FieldValue To(const Handle<T>& v) { return FieldValue(static_cast<Object*>(v.get())); }
  static bool From(const FieldValue& v, Handle<T>& out) {
    T* p = nullptr;
    if (!ToObject(v, p)) return false;
    return out = Handle<T>(p), true;
  }
};

// Assets: a std::shared_ptr<A> of a type that is not an engine object.
template <class A>
struct AssetTraits {
  static void Describe(FieldInfo& f) { f.type = FieldType::Asset; }
  static FieldValue To(const std::shared_ptr<A>& v) {
    AssetRef ref;
    if (v) {
      if constexpr (requires(const A& a) { std::string(a.name()); }) ref.name = std::string(v->name());
      ref.asset = v;
    }
    return FieldValue(std::move(ref));
  }
  static bool From(const FieldValue& v, std::shared_ptr<A>& out) {
    if (v.isNone()) return out = nullptr, true;
    const AssetRef* ref = v.get<AssetRef>();
    if (!ref) return false;
    if (!ref->asset.has_value()) return out = nullptr, ref->name.empty();
    const auto* p = std::any_cast<std::shared_ptr<A>>(&ref->asset);
    if (!p) return false;
    return out = *p, true;
  }
};

// Lists of any of the above (Item is FieldTraits<X> or AssetTraits<A>).
template <class X, class Item>
struct ListTraits {
  static void Describe(FieldInfo& f) {
    Item::Describe(f);
    f.elementType = f.type;
    f.type = FieldType::List;
  }
  static FieldValue To(const std::vector<X>& v) {
    FieldValue::List out;
    out.reserve(v.size());
    for (const X& x : v) out.push_back(Item::To(x));
    return FieldValue(std::move(out));
  }
  static bool From(const FieldValue& v, std::vector<X>& out) {
    out.clear();
    if (v.isNone()) return true;
    const FieldValue::List* list = v.asList();
    if (!list) return false;
    out.resize(list->size());
    for (size_t i = 0; i < list->size(); ++i)
      if (!Item::From((*list)[i], out[i])) return false;
    return true;
  }
};
template <class X>
struct FieldTraits<std::vector<X>> : ListTraits<X, FieldTraits<X>> {};

template <class V>
struct AssetFieldTraits;
template <class A>
struct AssetFieldTraits<std::shared_ptr<A>> : AssetTraits<A> {};
template <class A>
struct AssetFieldTraits<std::vector<std::shared_ptr<A>>> : ListTraits<std::shared_ptr<A>, AssetTraits<A>> {};

void AddField(TypeInfo& info, FieldInfo field);

}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A data member of T (or of a base of T), read and written directly.
  template <class M, class C>
    requires(!std::is_function_v<M> && std::is_base_of_v<C, T>)
  TypeBuilder& Field(std::string name, M C::*member) {
    return Add<M, detail::FieldTraits<M>>(
        std::move(name), [member](const T& t) -> const M& { return t.*member; },
        [member](T& t, M v) { t.*member = std::move(v); });
  }
  // A getter and a setter.
  template <class G, class S>
    requires(!std::is_member_object_pointer_v<G>)
  TypeBuilder& Field(std::string name, G getter, S setter) {
    using V = ValueOf<G>;
    return Add<V, detail::FieldTraits<V>>(std::move(name), Getter<V>(getter), Setter<V>(setter));
  }
  // A value that is read but never written nor copied.
  template <class G>
  TypeBuilder& ReadOnly(std::string name, G getter) {
    using V = ValueOf<G>;
    return Add<V, detail::FieldTraits<V>>(std::move(name), Getter<V>(getter), nullptr);
  }
  // An asset reference (std::shared_ptr<A>, or a std::vector of them) of a
  // kind the asset resolver knows ("Font", "Sprite", "Texture", ...).
  template <class G, class S>
    requires(!std::is_member_object_pointer_v<G>)
  TypeBuilder& Asset(std::string name, std::string kind, G getter, S setter) {
    using V = ValueOf<G>;
    Add<V, detail::AssetFieldTraits<V>>(std::move(name), Getter<V>(getter), Setter<V>(setter));
    info_.fields.back().assetKind = std::move(kind);
    return *this;
  }
  template <class M, class C>
    requires(!std::is_function_v<M> && std::is_base_of_v<C, T>)
  TypeBuilder& Asset(std::string name, std::string kind, M C::*member) {
    Add<M, detail::AssetFieldTraits<M>>(
        std::move(name), [member](const T& t) -> const M& { return t.*member; },
        [member](T& t, M v) { t.*member = std::move(v); });
    info_.fields.back().assetKind = std::move(kind);
    return *this;
  }
  // Names of an enumeration's values, for every Enum field of that type
  // (declare them once, with the type that owns the enumeration).
  template <class E>
  TypeBuilder& Enum(std::string enumName, std::initializer_list<std::pair<const char*, E>> values) {
    EnumInfo& e = EnumInfoOf<E>();
    e.name = std::move(enumName);
    e.entries.clear();
    for (const auto& [k, v] : values) e.entries.emplace_back(k, static_cast<int64_t>(v));
    return *this;
  }
  // A one-line description of the field declared last, for the script API's
  // annotation file: .Field("depth", ...).Doc("Cameras render in increasing depth.")
  TypeBuilder& Doc(std::string description) {
    if (!info_.fields.empty()) info_.fields.back().description = std::move(description);
    return *this;
  }
  // The type cannot be made by name (AddComponent("Transform") makes nothing).
  TypeBuilder& NoMaker() {
    info_.make = nullptr;
    return *this;
  }

 private:
  template <class G>
  using ValueOf = std::decay_t<std::invoke_result_t<G, const T&>>;
  template <class V, class G>
  static auto Getter(G g) {
    return [g](const T& t) -> V { return std::invoke(g, t); };
  }
  template <class V, class S>
  static auto Setter(S s) {
    return [s](T& t, V v) { std::invoke(s, t, std::move(v)); };
  }
  template <class V, class Traits, class GetFn, class SetFn>
  TypeBuilder& Add(std::string name, GetFn get, SetFn set) {
    FieldInfo f;
    f.name = std::move(name);
    Traits::Describe(f);
    f.get = [get](const Object& o) -> FieldValue { return Traits::To(get(static_cast<const T&>(o))); };
    if constexpr (std::is_same_v<SetFn, std::nullptr_t>) {
      f.readOnly = true;
    } else {
      f.set = [set](Object& o, const FieldValue& v) -> FieldStatus {
        V value{};
        if (!Traits::From(v, value)) return FieldStatus::WrongType;
        set(static_cast<T&>(o), std::move(value));
        return FieldStatus::Ok;
      };
    }
    detail::AddField(info_, std::move(f));
    return *this;
  }

  TypeInfo& info_;
};

template <class T, class Base>
bool TypeRegistry::Declare(void (*describe)(TypeBuilder<T>&)) {
  static_assert(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>, "the base of a type is one of its bases");
  TypeInfo& info = TypeOf<T>();
  info.base = &TypeOf<Base>();
  info.declared = true;
  if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    info.make = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
  TypeBuilder<T> builder(info);
  if (describe) describe(builder);
  Add(info);
  return true;
}

}  // namespace orv::engine

#define ORV_TYPE_CONCAT2(a, b) a##b
#define ORV_TYPE_CONCAT(a, b) ORV_TYPE_CONCAT2(a, b)
#define ORV_TYPE_IMPL(Type, Base, N)                                                                    \
  static void ORV_TYPE_CONCAT(orv_describe_type_, N)(::orv::engine::TypeBuilder<Type>&);                \
  [[maybe_unused]] static const bool ORV_TYPE_CONCAT(orv_type_declared_, N) =                           \
      ::orv::engine::TypeRegistry::Declare<Type, Base>(&ORV_TYPE_CONCAT(orv_describe_type_, N));        \
  static void ORV_TYPE_CONCAT(orv_describe_type_, N)([[maybe_unused]] ::orv::engine::TypeBuilder<Type> & type)
// Declares a type in the registry; the block that follows describes its
// fields through `type` (a TypeBuilder<Type>). See the top of this file.
#define ORV_TYPE(Type, Base) ORV_TYPE_IMPL(Type, Base, __COUNTER__)
