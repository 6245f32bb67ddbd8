// SPDX-License-Identifier: MIT
// A thing in the scene: a name, an active flag, a layer, a Transform and
// components. Created through GameObject::Create (or Engine::CreateGameObject)
// and owned by the engine; see Object.h for handles and destruction.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace orv::engine {

class GameObject final : public Object {
 public:
  static constexpr std::string_view kTypeName = "GameObject";

  // A new active root object in the running engine.
  static GameObject* Create(std::string name = "GameObject");
  // The first active object with this name; a name with "/" is a path from a
  // root object ("Canvas/Panel/Title"). nullptr when none.
  static GameObject* Find(std::string_view name);

  GameObject();
  ~GameObject() override;
  const TypeInfo& Type() const override;

  Transform* transform() const { return transform_; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }

  // Adds a component; Awake and OnEnable run at once when the object is
  // active in the hierarchy, Start before the component's first Update.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // Adds an already made component (used by Instantiate and the bindings).
  // A component derived from Transform (RectTransform) replaces the object's
  // plain Transform: parent, children, sibling index and local values move
  // over to it and transform() returns it from then on.
  Component* Attach(std::shared_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyPending()) return t;
    return nullptr;
  }
  // The first component whose type, or one of whose base types, has this
  // name (Component::Type(), see TypeRegistry.h): "Graphic" finds an Image.
  Component* GetComponent(std::string_view typeName) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(includeInactive, [&](Component* c) {
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    });
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    auto all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  // Kept when the scene is unloaded (Engine::UnloadScene); applies to the root.
  bool keepAlive() const { return keepAlive_; }

  Handle<GameObject> handle() { return Handle<GameObject>(this); }

  // Internal: called by Transform and Component when their state changes.
  void HierarchyChanged();
  void RefreshComponent(Component& c);

 private:
  friend class Engine;
  template <class F>
  void CollectInChildren(bool includeInactive, F&& f) const {
    CollectInChildrenImpl(includeInactive, [&](Component* c) { f(c); });
  }
  void CollectInChildrenImpl(bool includeInactive, const std::function<void(Component*)>& f) const;
  void UpdateActiveInHierarchy();
  void ReplaceTransform(Transform* t, const std::shared_ptr<Component>& holder);

  Transform* transform_ = nullptr;
  std::vector<std::shared_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool keepAlive_ = false;
  int layer_ = 0;
  std::string tag_ = "Untagged";
};

}  // namespace orv::engine
