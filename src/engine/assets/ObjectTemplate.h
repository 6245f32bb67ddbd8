// SPDX-License-Identifier: MIT
// An object template: a tree of scene objects with their transforms,
// components and the components' fields, stored as readable JSON
// (".prefab.json"). Everything goes through the type registry: a component
// is made by its type name and its fields are read and written by name, so
// any engine or client component that declares its fields can be stored.
//
//   {"objects": [
//     {"id": 1, "parent": 0,
//      "fields": {"name": "Badge", "activeSelf": true, "layer": 5},
//      "transform": {"id": 2, "type": "Transform", "fields": {"localPosition": [0, 1, 0]}},
//      "components": [
//        {"id": 3, "type": "SpriteRenderer", "fields": {"sprite": {"asset": "hero"}}},
//        {"id": 4, "type": "Button", "fields": {"targetGraphic": {"ref": 3}}}]}]}
//
// Objects come parent first ("parent": the id of an earlier object, 0 for
// the root). Field values: booleans, numbers, strings (also enumeration
// names), arrays of numbers for vectors, quaternions (x, y, z, w), colours
// and rectangles (x, y, width, height), {"ref": id} for an object or
// component of the same tree, {"asset": name} for an asset, arrays for lists.
//
// Instantiate builds the tree. A component type or field the registry does
// not know, a value of the wrong kind, a reference that does not resolve:
// each logs one line and the tree is built without that part.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/TypeInfo.h"

namespace orv::engine {

class GameObject;
class Transform;

class ObjectTemplate final : public Asset {
 public:
  // Scripts see the object as what it is, wherever it is handed out.
  const TypeInfo& Type() const override { return TypeOf<ObjectTemplate>(); }
  // Throws std::exception when the text is not a template (not JSON, no
  // object list, objects without ids or with unknown parents).
  ObjectTemplate(std::string name, const std::string& json,
                 std::function<std::shared_ptr<Object>(const std::string&, AssetType)> resolve = {});

  // The tree's root object (named as stored), put under parent when given.
  GameObject* Instantiate(Transform* parent = nullptr) const;
  // A template of a live tree, as JSON text (indented).
  static std::string Write(const GameObject& root);

  const nlohmann::json& data() const { return data_; }
  size_t byteSize() const override { return size_; }

 protected:
  void ReleaseResources() override;

 private:
  nlohmann::json data_;
  size_t size_ = 0;
  std::function<std::shared_ptr<Object>(const std::string&, AssetType)> resolve_;
};

}  // namespace orv::engine
