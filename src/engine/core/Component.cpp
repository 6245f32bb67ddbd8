// SPDX-License-Identifier: MIT
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace orv::engine {

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
Component::~Component() = default;

ORV_TYPE(Component, Object) {
  type.NoMaker().Field("enabled", &Component::enabled, &Component::setEnabled);
}

std::shared_ptr<Component> Component::Clone() const { return TypeRegistry::Copy(*this); }

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyed_;
}

void Component::setEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (gameObject_) gameObject_->RefreshComponent(*this);
}

Coroutine Component::StartCoroutine(Routine routine) {
  return Engine::Get().routines().Start(std::move(routine), this);
}

void Component::StopCoroutine(const Coroutine& c) { Engine::Get().routines().Stop(c); }

void Component::StopAllCoroutines() { Engine::Get().routines().StopAll(this); }

}  // namespace orv::engine
