// SPDX-License-Identifier: MIT
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineRunner.h"
#include "engine/core/TypeRegistry.h"

namespace orv::engine {

// Ties a component to its game object and to the engine's coroutine runner. Enabling goes through
// the game object, which is told of each change, while coroutines are started and stopped by the
// runner with the component as owner. The component keeps its own list of routine states, swept of
// finished ones as routines are added and end. A copy takes over the enabled flag but not the game
// object or the routines.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
Component::~Component() = default;

ORV_TYPE(Component, Object) {
  type.NoMaker().Field("enabled", &Component::enabled, &Component::setEnabled).Doc("Whether it takes part in the frame.");
}

std::shared_ptr<Component> Component::Clone() const { return TypeRegistry::Copy(*this); }

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyed_;
}

void Component::setEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Without a game object only the flag changes.
  if (gameObject_) gameObject_->RefreshComponent(*this);
}

Coroutine Component::StartCoroutine(Routine routine) {
  return Engine::Get().routines().Start(std::move(routine), this);
}

Coroutine Component::StartCoroutine(RoutineStep stepper) {
  return Engine::Get().routines().Start(std::move(stepper), this);
}

void Component::StopCoroutine(const Coroutine& c) { Engine::Get().routines().Stop(c); }

void Component::StopAllCoroutines() { Engine::Get().routines().StopAll(this); }

void Component::AddRoutine(std::shared_ptr<CoroutineState> s) {
  if (routines_.size() >= routinesPruneAt_) {
    std::erase_if(routines_, [](const auto& r) { return r->done; });
    // Doubling keeps sweeps rare: with 10 still running, the next comes at 20 entries.
    routinesPruneAt_ = std::max<size_t>(8, 2 * routines_.size());
  }
  routines_.push_back(std::move(s));
}

void Component::RoutineEnded() {
  // Sweeps once the ends counted since the last sweep here reach half the list: the fifth of 10.
  if (++routinesEnded_ * 2 < routines_.size()) return;
  std::erase_if(routines_, [](const auto& r) { return r->done; });
  routinesEnded_ = 0;
  // Gives memory back after a burst: a capacity of 128 shrinks once fewer than 16 remain.
  if ((routines_.capacity() > 64 && routines_.size() < routines_.capacity() / 8) || routines_.empty())
    routines_.shrink_to_fit();
  routinesPruneAt_ = std::max<size_t>(8, 2 * routines_.size());
}

}  // namespace orv::engine
