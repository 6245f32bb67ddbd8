// SPDX-License-Identifier: MIT
#include "engine/core/TypeRegistry.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace orv::engine {

namespace {

// Keeps the process-wide table of types by name and uses their field descriptions to make
// components and to read, write and copy fields. A write finds the field on the object's dynamic
// type, refuses one without a setter, brings the value into setter form with Normalise and only
// then calls the setter. A copy leaves Normalise out, but can first redirect object references
// through a map. The table and the default asset resolver are shared by all callers, and the mutex
// is held only around access to the table.
struct Registry {
  std::mutex mutex;
  // The transparent std::less<> lets Find search with a string_view without building a
  // std::string.
  std::map<std::string, TypeInfo*, std::less<>> byName;
  AssetResolver resolver;
};
// Built on first use, because types declared in other source files reach it during static
// initialisation, whose order between files is not fixed.
Registry& R() {
  static Registry r;
  return r;
}

// Puts a value in the form the field's typed setter takes: enumeration
// names become numbers, asset names become resolved references.
FieldStatus Normalise(FieldType type, const FieldInfo& f, const FieldValue& in, const AssetResolver* resolver,
                      FieldValue& out) {
  switch (type) {
    // Only a string needs the lookup; a number, whether or not it has a name, goes on to the plain
    // copy at the end.
    case FieldType::Enum:
      if (const auto* s = in.get<std::string>()) {
        int64_t v = 0;
        if (!f.enumInfo || !f.enumInfo->Lookup(*s, &v)) return FieldStatus::UnknownEnumName;
        out = FieldValue(v);
        return FieldStatus::Ok;
      }
      break;
    case FieldType::Asset: {
      AssetRef ref;
      if (const auto* s = in.get<std::string>()) ref.name = *s;
      else if (const auto* a = in.get<AssetRef>()) ref = *a;
      else break;
      // A reference that already holds its asset is kept, and an empty name stands for no asset,
      // which AssetTraits turns into null. Neither case calls the resolver.
      if (!ref.asset.has_value() && !ref.name.empty()) {
        const AssetResolver& r = resolver ? *resolver : R().resolver;
        if (r) ref.asset = r(f.assetKind, ref.name);
        if (!ref.asset.has_value()) return FieldStatus::AssetNotFound;
      }
      out = FieldValue(std::move(ref));
      return FieldStatus::Ok;
    }
    case FieldType::List:
      if (const auto* list = in.asList()) {
        FieldValue::List items;
        items.reserve(list->size());
        for (const FieldValue& item : *list) {
          FieldValue n;
          // The whole FieldInfo goes down with each item, because the enumeration or asset kind of
          // the items is stored on the list's field. The first item that fails ends the call with
          // its status, before out is touched.
          if (FieldStatus s = Normalise(f.elementType, f, item, resolver, n); s != FieldStatus::Ok) return s;
          items.push_back(std::move(n));
        }
        out = FieldValue(std::move(items));
        return FieldStatus::Ok;
      }
      break;
    default: break;
  }
  // A value of an unfitting kind also arrives here and gets Ok; the typed setter built by
  // TypeBuilder is what answers WrongType.
  out = in;
  return FieldStatus::Ok;
}

// References not in the map stay as they are, so a copy still points at the same objects outside
// the copied tree.
void Remap(FieldValue& v, const ObjectMap& map) {
  if (v.kind() == FieldValue::Kind::Object) {
    if (auto it = map.find(v.asObject()); it != map.end()) v = FieldValue(it->second);
  } else if (const auto* list = v.asList()) {
    // asList gives read access only, so the items are changed in a copy, nested lists included,
    // which then replaces the value.
    FieldValue::List items = *list;
    for (FieldValue& item : items) Remap(item, map);
    v = FieldValue(std::move(items));
  }
}

// Object has no base, so it is listed here rather than with ORV_TYPE.
[[maybe_unused]] const bool kObjectListed = [] {
  TypeOf<Object>().declared = true;
  TypeRegistry::Add(TypeOf<Object>());
  return true;
}();

}  // namespace

namespace detail {

void AddField(TypeInfo& info, FieldInfo field) {
  // A second declaration of a field replaces the first.
  for (FieldInfo& f : info.fields)
    if (f.name == field.name) {
      f = std::move(field);
      return;
    }
  info.fields.push_back(std::move(field));
}

bool ToVector2(const FieldValue& v, glm::vec2& out) {
  if (const auto* a = v.get<glm::vec2>()) return out = *a, true;
  if (const auto* b = v.get<glm::vec3>()) return out = glm::vec2(*b), true;
  return false;
}
// A missing z becomes 0, so (3, 4) gives (3, 4, 0), while ToVector2 turns (3, 4, 5) into (3, 4).
// On any other kind out is left alone.
bool ToVector3(const FieldValue& v, glm::vec3& out) {
  if (const auto* a = v.get<glm::vec3>()) return out = *a, true;
  if (const auto* b = v.get<glm::vec2>()) return out = glm::vec3(*b, 0.0f), true;
  return false;
}
bool ToVector4(const FieldValue& v, glm::vec4& out) {
  if (const auto* a = v.get<glm::vec4>()) return out = *a, true;
  if (const auto* c = v.get<Color>()) return out = glm::vec4(c->r, c->g, c->b, c->a), true;
  return false;
}
bool ToColor(const FieldValue& v, Color& out) {
  if (const auto* c = v.get<Color>()) return out = *c, true;
  if (const auto* a = v.get<glm::vec4>()) return out = Color{a->x, a->y, a->z, a->w}, true;
  return false;
}

}  // namespace detail

void TypeRegistry::Add(TypeInfo& info) {
  std::lock_guard lock(R().mutex);
  R().byName[info.name] = &info;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  std::lock_guard lock(R().mutex);
  auto it = R().byName.find(name);
  return it == R().byName.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::Types() {
  std::lock_guard lock(R().mutex);
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : R().byName) out.push_back(info);
  return out;
}

// Find has released the lock by the time make runs, so a component's constructor can use the
// registry without a deadlock.
std::shared_ptr<Component> TypeRegistry::Create(std::string_view name) {
  const TypeInfo* t = Find(name);
  return t && t->make ? t->make() : nullptr;
}

const FieldInfo* TypeRegistry::FindField(const Object& object, std::string_view name) {
  return object.Type().FindField(name);
}

FieldValue TypeRegistry::GetField(const Object& object, std::string_view name, FieldStatus* status) {
  const FieldInfo* f = FindField(object, name);
  if (status) *status = f ? FieldStatus::Ok : FieldStatus::NoSuchField;
  return f ? f->get(object) : FieldValue();
}

FieldStatus TypeRegistry::SetField(Object& object, std::string_view name, const FieldValue& value,
                                   const AssetResolver* resolver) {
  const FieldInfo* f = FindField(object, name);
  return f ? SetField(object, *f, value, resolver) : FieldStatus::NoSuchField;
}

FieldStatus TypeRegistry::SetField(Object& object, const FieldInfo& field, const FieldValue& value,
                                   const AssetResolver* resolver) {
  // Tested before the value is looked at, so a read-only field answers ReadOnly whatever is
  // passed.
  if (!field.set) return FieldStatus::ReadOnly;
  FieldValue normalised;
  if (FieldStatus s = Prepare(field, value, normalised, resolver); s != FieldStatus::Ok) return s;
  // An exception from the setter ends here as Failed, but what the setter changed before it threw
  // stays changed.
  try {
    return field.set(object, normalised);
  } catch (const std::exception& e) {
    Log::Error("setting " + field.name + " of " + object.Type().name + " failed: " + e.what());
  } catch (...) {
    Log::Error("setting " + field.name + " of " + object.Type().name + " failed");
  }
  return FieldStatus::Failed;
}

FieldStatus TypeRegistry::Prepare(const FieldInfo& field, const FieldValue& value, FieldValue& out,
                                  const AssetResolver* resolver) {
  return Normalise(field.type, field, value, resolver, out);
}

void TypeRegistry::SetAssetResolver(AssetResolver resolver) { R().resolver = std::move(resolver); }

const AssetResolver& TypeRegistry::assetResolver() { return R().resolver; }

void TypeRegistry::CopyFields(const Object& from, Object& to, const ObjectMap* map) {
  // Base fields come first, so a derived type's setter runs with the inherited values already in
  // place.
  for (const FieldInfo* f : from.Type().AllFields()) {
    if (!f->set) continue;
    FieldValue v = f->get(from);
    if (map) Remap(v, *map);
    // The value came from a field of the same declaration: it is already in
    // the setter's form (no names to resolve).
    FieldStatus s = FieldStatus::Failed;
    try {
      s = f->set(to, v);
    } catch (const std::exception& e) {
      Log::Error("copying " + f->name + " of " + from.Type().name + " failed: " + e.what());
      // The error is already in the log, so this also passes over the status warning below.
      continue;
    }
    if (s != FieldStatus::Ok)
      Log::Warning("copying " + f->name + " of " + from.Type().name + ": " + FieldStatusText(s));
  }
}

// Fields with a setter are all that is carried over; other state stays as make and those setters
// leave it.
std::shared_ptr<Component> TypeRegistry::Copy(const Component& original, const ObjectMap* map) {
  const TypeInfo& t = original.Type();
  if (!t.make) return nullptr;
  auto copy = t.make();
  CopyFields(original, *copy, map);
  return copy;
}

}  // namespace orv::engine
