// SPDX-License-Identifier: MIT
#include "engine/assets/ObjectTemplate.h"

#include <any>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/assets/FontAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Font.h"

namespace orv::engine {

using json = nlohmann::json;

namespace {

// ---- values from JSON, by the field's type

bool Numbers(const json& j, size_t n) {
  // The length must match exactly, which lets Convert index the elements without further tests.
  if (!j.is_array() || j.size() != n) return false;
  for (const auto& v : j)
    if (!v.is_number()) return false;
  return true;
}

// A field assignment put off until the whole tree exists. The target is not owned; the value is a
// copy of the JSON.
struct Pending {
  Object* target;
  const FieldInfo* field;
  json value;
};

// Builds one instance of a template in two passes: the first creates objects and components and
// records their ids, the second sets the queued fields. ids_ and pending_ belong to that one
// build, so a Reader is not meant to be used twice.
class Reader {
 public:
  Reader(std::string templateName, std::function<std::shared_ptr<Object>(const std::string&, AssetType)> resolve)
      : name_(std::move(templateName)), resolve_(std::move(resolve)) {}

  GameObject* Build(const json& data, Transform* parent) {
    GameObject* root = nullptr;
    for (const auto& o : data.at("objects")) {
      GameObject* go = GameObject::Create("GameObject");
      ids_[o.value("id", int64_t{0})] = go;
      const int64_t parentId = o.value("parent", int64_t{0});
      // The first object in the list is the root, whatever parent it names, and it alone goes
      // under the caller's parent. With a null parent it stays where Create put it.
      if (!root) {
        root = go;
        if (parent) go->transform()->SetParent(parent, false);
      } else if (auto* p = dynamic_cast<GameObject*>(ids_.count(parentId) ? ids_[parentId] : nullptr)) {
        go->transform()->SetParent(p->transform(), false);
      } else {
        // A later object whose parent is 0 or absent ends up here, so an instance always has a
        // single root.
        go->transform()->SetParent(root->transform(), false);
      }
      Queue(*go, o.value("fields", json::object()));
      if (auto t = o.find("transform"); t != o.end() && t->is_object()) {
        const std::string type = t->value("type", std::string("Transform"));
        // A plain Transform needs no work, since the new object already has one. Another type is
        // attached only if it really derives from Transform.
        if (type != "Transform") {
          if (auto c = TypeRegistry::Create(type); c && dynamic_cast<Transform*>(c.get()))
            go->Attach(std::move(c));
          else
            Log::Error("Template " + name_ + ": unknown transform type \"" + type + "\"; a plain Transform is used");
        }
        // transform() is asked again after the Attach above, so the id and the fields go to the
        // transform the object has now.
        ids_[t->value("id", int64_t{-1})] = go->transform();
        Queue(*go->transform(), t->value("fields", json::object()));
      }
      for (const auto& c : o.value("components", json::array())) {
        const std::string type = c.value("type", std::string());
        auto comp = TypeRegistry::Create(type);
        if (!comp) {
          Log::Error("Template " + name_ + ": unknown component type \"" + type + "\" left out");
          // The id of a component left out is never recorded, so fields that refer to it are later
          // reported and left out too.
          continue;
        }
        Component* raw = go->Attach(std::move(comp));
        ids_[c.value("id", int64_t{-1})] = raw;
        Queue(*raw, c.value("fields", json::object()));
      }
    }
    // Fields last, so references to later objects of the tree resolve.
    for (const auto& p : pending_) Apply(p);
    return root;
  }

 private:
  void Queue(Object& target, const json& fields) {
    if (!fields.is_object()) return;
    for (const auto& [key, value] : fields.items()) {
      // Looked up by the target's actual type while queuing. An unknown key costs only that field;
      // the others are still queued.
      const FieldInfo* f = TypeRegistry::FindField(target, key);
      if (!f) {
        Log::Error("Template " + name_ + ": " + target.Type().name + " has no field \"" + key + "\"");
        continue;
      }
      pending_.push_back({&target, f, value});
    }
  }

  // Works in two steps: Convert turns the JSON into a FieldValue by the field's declared type,
  // then SetField assigns it. If either step fails, the field is logged and the build goes on with
  // the next one.
  void Apply(const Pending& p) {
    FieldValue v;
    std::string why;
    if (!Convert(p.value, p.field->type, p.field->elementType, v, why)) {
      Log::Error("Template " + name_ + ": " + p.target->Type().name + "." + p.field->name + " left out: " + why);
      return;
    }
    // Asset names are turned into objects only when SetField calls this, which leads through
    // Resolve to the template's own resolve_ function.
    AssetResolver resolver = [this](std::string_view kind, std::string_view asset) { return Resolve(kind, asset); };
    const FieldStatus s = TypeRegistry::SetField(*p.target, *p.field, v, &resolver);
    if (s != FieldStatus::Ok)
      Log::Error("Template " + name_ + ": " + p.target->Type().name + "." + p.field->name + " left out: " +
                 FieldStatusText(s));
  }

  std::any Resolve(std::string_view kind, std::string_view asset) const {
    return AssetForKind(kind, std::string(asset), resolve_);
  }

  // A case that breaks out of the switch gets the general message at the end; a case that returns
  // false has already set its own reason. For example, [1, 2] for a Vector3 fails in Numbers and
  // ends in "cannot take [1,2]".
  bool Convert(const json& j, FieldType type, FieldType element, FieldValue& out, std::string& why) {
    switch (type) {
      case FieldType::Bool:
        if (!j.is_boolean()) break;
        out = FieldValue(j.get<bool>());
        return true;
      case FieldType::Int:
      case FieldType::Float:
        if (!j.is_number()) break;
        // The JSON number decides the kind, not the field: 3 is passed on as an integer even for a
        // Float field, and 2.5 as a double even for an Int field. Fitting it to the field is left
        // to SetField.
        out = j.is_number_integer() ? FieldValue(j.get<int64_t>()) : FieldValue(j.get<double>());
        return true;
      case FieldType::Enum:
        // An enum value may be given by name or by number; neither is compared with the enum's
        // members here.
        if (j.is_string()) out = FieldValue(j.get<std::string>());
        else if (j.is_number_integer()) out = FieldValue(j.get<int64_t>());
        else break;
        return true;
      case FieldType::String:
        if (!j.is_string()) break;
        out = FieldValue(j.get<std::string>());
        return true;
      case FieldType::Vector2:
        if (!Numbers(j, 2)) break;
        out = FieldValue(glm::vec2(j[0].get<float>(), j[1].get<float>()));
        return true;
      case FieldType::Vector3:
        if (!Numbers(j, 3)) break;
        out = FieldValue(glm::vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>()));
        return true;
      case FieldType::Vector4:
        if (!Numbers(j, 4)) break;
        out = FieldValue(glm::vec4(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()));
        return true;
      case FieldType::Quaternion:
        if (!Numbers(j, 4)) break;  // x, y, z, w
        // The file stores w last but glm's constructor takes it first: [0, 0, 0, 1] becomes
        // quat(1, 0, 0, 0), the identity.
        out = FieldValue(glm::quat(j[3].get<float>(), j[0].get<float>(), j[1].get<float>(), j[2].get<float>()));
        return true;
      case FieldType::Color:
        if (!Numbers(j, 4)) break;
        out = FieldValue(Color{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()});
        return true;
      case FieldType::Rect:
        if (!Numbers(j, 4)) break;
        out = FieldValue(Rect{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()});
        return true;
      case FieldType::Object: {
        // Null is a valid value and gives an empty reference; anything else must have the form
        // {"ref": id}.
        if (j.is_null()) {
          out = FieldValue();
          return true;
        }
        if (!j.is_object() || !j.contains("ref") || !j["ref"].is_number_integer()) break;
        // This works for objects further down the list only because fields are applied after the
        // whole tree has been created.
        auto it = ids_.find(j["ref"].get<int64_t>());
        if (it == ids_.end()) {
          why = "reference " + j["ref"].dump() + " is not in the template";
          return false;
        }
        out = FieldValue(it->second);
        return true;
      }
      case FieldType::Asset: {
        std::string asset;
        // Both "name" and {"asset": "name"} are accepted; ToJson writes the second form.
        if (j.is_string()) asset = j.get<std::string>();
        else if (j.is_object() && j.contains("asset") && j["asset"].is_string()) asset = j["asset"].get<std::string>();
        else if (j.is_null()) return out = FieldValue(), true;
        else break;
        // Only the name is filled in at this point; the object is found later through the
        // resolver.
        out = FieldValue(AssetRef{asset, {}});
        return true;
      }
      case FieldType::List: {
        if (!j.is_array()) break;
        FieldValue::List items;
        for (const auto& e : j) {
          FieldValue item;
          // One bad element rejects the whole list, and the reason then describes that element
          // rather than the list.
          if (!Convert(e, element, element, item, why)) return false;
          items.push_back(std::move(item));
        }
        out = FieldValue(std::move(items));
        return true;
      }
    }
    why = "a " + std::string(FieldTypeName(type)) + " field cannot take " + j.dump();
    return false;
  }

  std::string name_;
  std::function<std::shared_ptr<Object>(const std::string&, AssetType)> resolve_;
  std::map<int64_t, Object*> ids_;
  std::vector<Pending> pending_;
};

// ---- values to JSON

json ToJson(const FieldValue& v, const std::map<const Object*, int64_t>& ids) {
  switch (v.kind()) {
    case FieldValue::Kind::None: return nullptr;
    case FieldValue::Kind::Bool: return *v.get<bool>();
    case FieldValue::Kind::Int: return *v.get<int64_t>();
    case FieldValue::Kind::Float: return *v.get<double>();
    case FieldValue::Kind::String: return *v.get<std::string>();
    case FieldValue::Kind::Vector2: return {v.get<glm::vec2>()->x, v.get<glm::vec2>()->y};
    case FieldValue::Kind::Vector3: {
      const auto& a = *v.get<glm::vec3>();
      return {a.x, a.y, a.z};
    }
    case FieldValue::Kind::Vector4: {
      const auto& a = *v.get<glm::vec4>();
      return {a.x, a.y, a.z, a.w};
    }
    case FieldValue::Kind::Quaternion: {
      const auto& q = *v.get<glm::quat>();
      // Written x, y, z, w, the order in which Convert reads it back.
      return {q.x, q.y, q.z, q.w};
    }
    case FieldValue::Kind::Color: {
      const auto& c = *v.get<Color>();
      return {c.r, c.g, c.b, c.a};
    }
    case FieldValue::Kind::Rect: {
      const auto& r = *v.get<Rect>();
      return {r.x, r.y, r.width, r.height};
    }
    case FieldValue::Kind::Object: {
      auto it = ids.find(v.asObject());
      // An object outside the written tree has no id, so a reference to it is stored as null and
      // comes back empty.
      return it == ids.end() ? json(nullptr) : json{{"ref", it->second}};
    }
    case FieldValue::Kind::Asset: {
      const auto& a = *v.get<AssetRef>();
      // Only the name is stored, so an asset without one cannot be found again and becomes null.
      return a.name.empty() ? json(nullptr) : json{{"asset", a.name}};
    }
    case FieldValue::Kind::List: {
      json out = json::array();
      for (const auto& e : *v.asList()) out.push_back(ToJson(e, ids));
      return out;
    }
  }
  return nullptr;
}

json Fields(const Object& o, const std::map<const Object*, int64_t>& ids) {
  json out = json::object();
  std::set<std::string> seen;
  // Goes from the object's own type up through its bases, so if both declare a field of the same
  // name, the derived one is written. A read-only field is not marked as seen and does not hide a
  // writable one in a base.
  for (const TypeInfo* t = &o.Type(); t; t = t->base)
    for (const auto& f : t->fields)
      if (!f.readOnly && seen.insert(f.name).second) out[f.name] = ToJson(f.get(o), ids);
  return out;
}

// Gives ids depth first, counting from 1: a root with two components gets 1, 2 and 3, and its
// first child 4. Id 0 stays free to mean "no parent". Parents come before their children in order,
// as the ObjectTemplate constructor demands.
void Number(const GameObject& go, std::map<const Object*, int64_t>& ids, std::vector<const GameObject*>& order) {
  // The right side is evaluated before ids[&go] inserts its key, so size() does not yet count this
  // object.
  ids[&go] = static_cast<int64_t>(ids.size()) + 1;
  order.push_back(&go);
  for (const auto& c : go.components()) ids[c.get()] = static_cast<int64_t>(ids.size()) + 1;
  for (Transform* child : go.transform()->children()) Number(*child->gameObject(), ids, order);
}

}  // namespace

// Checks the structure once, so that Instantiate can rely on it. Text that is not JSON makes
// json::parse throw, so a template that fails here never comes into being.
ObjectTemplate::ObjectTemplate(std::string name, const std::string& text,
                               std::function<std::shared_ptr<Object>(const std::string&, AssetType)> resolve)
    : Asset(AssetType::ObjectTemplate, std::move(name)), data_(json::parse(text)), size_(text.size()),
      resolve_(std::move(resolve)) {
  if (!data_.is_object() || !data_.contains("objects") || !data_["objects"].is_array() || data_["objects"].empty())
    throw std::runtime_error("a template needs a non-empty \"objects\" list");
  // Starts with 0, so an object with no parent passes the test below.
  std::set<int64_t> ids{0};
  for (const auto& o : data_["objects"]) {
    if (!o.is_object() || !o.contains("id") || !o["id"].is_number_integer())
      throw std::runtime_error("every template object needs an integer id");
    const int64_t parent = o.value("parent", int64_t{0});
    // Tested before the object's own id is added, so an object naming itself as parent is refused
    // as well. Only object ids count here, not those of components.
    if (!ids.count(parent)) throw std::runtime_error("object " + o["id"].dump() + " names a parent that comes later");
    ids.insert(o["id"].get<int64_t>());
  }
}

GameObject* ObjectTemplate::Instantiate(Transform* parent) const {
  // data_ is null once the resources have been released.
  if (IsDestroyed() || data_.is_null()) return nullptr;
  // Each call uses a fresh Reader, so ids from one instance never lead into another.
  return Reader(name(), resolve_).Build(data_, parent);
}

std::string ObjectTemplate::Write(const GameObject& root) {
  std::map<const Object*, int64_t> ids;
  std::vector<const GameObject*> order;
  // All ids are given before any field is written, so references to objects later in the tree find
  // theirs.
  Number(root, ids, order);
  json objects = json::array();
  for (const GameObject* go : order) {
    // The root is written with parent 0 even if it has a parent in the scene. For the others the
    // parent's id is already in the map, since Number visited them through that parent.
    json o{{"id", ids[go]}, {"parent", go == &root ? 0 : ids[go->transform()->parent()->gameObject()]},
           {"fields", Fields(*go, ids)}};
    json comps = json::array();
    for (const auto& c : go->components()) {
      // The transform is among the components but gets a key of its own, because Build treats it
      // differently: it adjusts the one the object already has instead of always attaching
      // another.
      if (c.get() == go->transform()) {
        o["transform"] = {{"id", ids[c.get()]}, {"type", c->Type().name}, {"fields", Fields(*c, ids)}};
        continue;
      }
      comps.push_back({{"id", ids[c.get()]}, {"type", c->Type().name}, {"fields", Fields(*c, ids)}});
    }
    o["components"] = std::move(comps);
    objects.push_back(std::move(o));
  }
  return json{{"objects", objects}}.dump(2);
}

void ObjectTemplate::ReleaseResources() {
  // Null data is what makes later calls to Instantiate return nullptr.
  data_ = nullptr;
  // Dropping the function also lets go of whatever it captured.
  resolve_ = nullptr;
}

}  // namespace orv::engine
