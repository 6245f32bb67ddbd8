// SPDX-License-Identifier: MIT
#include "engine/core/GameObject.h"

#include <algorithm>
#include <functional>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/TypeRegistry.h"

namespace orv::engine {

// Assembles game objects from components and keeps the components' lifecycle callbacks in step
// with the active state of the hierarchy. SetActive leads to HierarchyChanged, which recomputes
// the cached flag, refreshes the object's own components and then descends into the children, so a
// parent's flag is current before a child reads it. Attach sends new components through the same
// RefreshComponent, whose flags keep a callback from running twice for one change.
GameObject* GameObject::Create(std::string name) { return Engine::Get().CreateGameObject(std::move(name)); }

GameObject* GameObject::Find(std::string_view name) { return Engine::Get().Find(name); }

GameObject::GameObject() = default;
GameObject::~GameObject() = default;

const TypeInfo& GameObject::Type() const { return TypeOf<GameObject>(); }

ORV_TYPE(GameObject, Object) {
  type.Field("name", &Object::name, &Object::setName)
      .Doc("The object's name.")
      .Field("activeSelf", &GameObject::activeSelf, &GameObject::SetActive)
      .Doc("The object's own active flag.")
      .Field("layer", &GameObject::layer, &GameObject::setLayer)
      .Doc("The render layer (0..31).")
      .Field("tag", &GameObject::tag, &GameObject::setTag)
      .Doc("The object's tag.");
}

Component* GameObject::Attach(std::shared_ptr<Component> component) {
  ORV_ASSERT_MAIN_THREAD();
  Component* raw = component.get();
  raw->gameObject_ = this;
  // The exact type checks let only a plain Transform be replaced. A further specialised transform
  // is appended like other components and transform_ stays as it is.
  if (auto* t = dynamic_cast<Transform*>(raw); t && transform_ && typeid(*transform_) == typeid(Transform) &&
                                               typeid(*t) != typeid(Transform)) {
    // A specialised transform (the UI's RectTransform) takes the place of the
    // plain one, keeping its place in the hierarchy and its local values.
    ReplaceTransform(t, component);
    Engine::Get().Register(std::move(component));
    RefreshComponent(*raw);
    return raw;
  }
  components_.push_back(component);
  if (auto* t = dynamic_cast<Transform*>(raw); t && !transform_) transform_ = t;
  // components_ holds its own reference, so raw outlives the move. Registration comes before the
  // refresh because the refresh may run Awake and OnEnable at once.
  Engine::Get().Register(std::move(component));
  RefreshComponent(*raw);
  return raw;
}

void GameObject::ReplaceTransform(Transform* t, const std::shared_ptr<Component>& holder) {
  Transform* old = transform_;
  t->localPosition_ = old->localPosition_;
  t->localRotation_ = old->localRotation_;
  t->localScale_ = old->localScale_;
  t->parent_ = old->parent_;
  t->children_ = std::move(old->children_);
  old->children_.clear();
  // Swapping the pointer in place keeps the sibling index.
  if (t->parent_) std::replace(t->parent_->children_.begin(), t->parent_->children_.end(), old, t);
  for (Transform* child : t->children_) {
    child->parent_ = t;
    child->MarkChanged();
  }
  old->parent_ = nullptr;
  // This drops the object's reference to the old transform; the writes to old below rely on the
  // engine's list still holding it.
  std::replace_if(components_.begin(), components_.end(), [old](const auto& c) { return c.get() == old; }, holder);
  transform_ = t;
  // The plain transform never had lifecycle calls worth balancing; it is
  // dropped from the engine's list with the next sweep.
  old->destroyPending_ = true;
  // Set directly, so handles to the old transform read as null at once and RefreshComponent
  // ignores it.
  old->destroyed_ = true;
  Engine::Get().NoteComponentRemoved();
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  for (const auto& c : components_)
    if (!c->IsDestroyPending() && c->Type().IsA(typeName)) return c.get();
  return nullptr;
}

void GameObject::CollectInChildrenImpl(bool includeInactive, const std::function<void(Component*)>& f) const {
  // An inactive object prunes its whole subtree, as nothing below it can be active in the
  // hierarchy.
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& c : components_)
    if (!c->IsDestroyPending()) f(c.get());
  for (Transform* child : transform_->children())
    child->gameObject()->CollectInChildrenImpl(includeInactive, f);
}

void GameObject::SetActive(bool value) {
  ORV_ASSERT_MAIN_THREAD();
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  HierarchyChanged();
}

void GameObject::UpdateActiveInHierarchy() {
  Transform* p = transform_ ? transform_->parent() : nullptr;
  activeInHierarchy_ = activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
}

void GameObject::HierarchyChanged() {
  if (destroyed_) return;
  const bool was = activeInHierarchy_;
  UpdateActiveInHierarchy();
  // Only an object that was inactive and stays so is skipped; one that stays active is still
  // refreshed.
  if (was != activeInHierarchy_ || activeInHierarchy_) {
    // Components may be added or removed by the calls below: walk by index.
    for (size_t i = 0; i < components_.size(); ++i) {
      // The copied pointer keeps the component alive if a callback removes it or makes the vector
      // reallocate.
      auto keep = components_[i];
      RefreshComponent(*keep);
    }
  }
  if (!transform_) return;
  // Children may be re-parented by the calls above; walk a copy.
  auto children = transform_->children();
  for (Transform* child : children) child->gameObject()->HierarchyChanged();
}

void GameObject::RefreshComponent(Component& c) {
  if (c.destroyed_) return;
  Engine& engine = Engine::Get();
  if (activeInHierarchy_ && !c.awakened_) {
    // Set before the call, so an Awake that leads back here does not run again.
    c.awakened_ = true;
    engine.SafeCall(c, "Awake", [&] { c.Awake(); });
  }
  // Awake may have asked for the component's destruction, in which case OnEnable must not follow.
  if (c.destroyed_ || c.destroyPending_) return;
  // Read after Awake, so a component that disables itself there gets no OnEnable.
  const bool shouldBeEnabled = activeInHierarchy_ && c.enabled_;
  if (shouldBeEnabled && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    c.EnabledStateChanged(true);
    engine.SafeCall(c, "OnEnable", [&] { c.OnEnable(); });
  } else if (!shouldBeEnabled && c.enabledCalled_) {
    c.enabledCalled_ = false;
    engine.SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
    // Mirrors the enabling order: the state is switched on before OnEnable and off only after
    // OnDisable.
    c.EnabledStateChanged(false);
    // Disabling just the component leaves its routines running; they stop when the object itself
    // goes inactive.
    if (!activeInHierarchy_) engine.routines().StopAll(&c);
  }
}

}  // namespace orv::engine
