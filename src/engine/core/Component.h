// SPDX-License-Identifier: MIT
// Behaviour attached to a GameObject, with the lifecycle calls the client
// relies on. The engine calls, for each component:
//   Awake      once, when its object is first active in the hierarchy
//   OnEnable   each time it becomes active and enabled
//   Start      once, before its first Update
//   FixedUpdate / Update / LateUpdate   per fixed step / frame while active and enabled
//   OnApplicationPause(bool) / OnApplicationFocus(bool)   on every notice
//   OnDisable  each time it stops being active and enabled
//   OnDestroy  once, when destroyed (only if Awake ran)
// See docs/FRAME.md for where these sit in a frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"

namespace orv::engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  static constexpr std::string_view kTypeName = "Component";

  Component() = default;
  // Copies the enabled flag only; the copy belongs to no object yet.
  Component(const Component& other);
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool value);
  bool isActiveAndEnabled() const;

  // The component's type name as scripts and GetComponent(name) see it.
  virtual std::string_view TypeName() const { return "Component"; }
  const TypeInfo& Type() const override { return TypeOf<Component>(); }

  // A copy that belongs to no object yet. The default makes a new component
  // of the same type and copies its registered fields (TypeRegistry::Copy);
  // it gives nullptr for a type with no maker in the registry. Instantiate
  // uses the registry directly for declared types (so that references into
  // the copied tree are redirected) and this for the others. Override (with
  // CloneAs<Derived>(*this)) only where a copy needs more than the fields.
  virtual std::shared_ptr<Component> Clone() const;

  // Starts a routine owned by this component: it is stopped when the
  // component is destroyed or its object deactivated.
  Coroutine StartCoroutine(Routine routine);
  Coroutine StartCoroutine(RoutineStep stepper);
  void StopCoroutine(const Coroutine& c);
  void StopAllCoroutines();

  // Lifecycle calls; the defaults do nothing.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Lifecycle bookkeeping, read by the engine.
  bool awakened() const { return awakened_; }
  bool started() const { return started_; }

 protected:
  // Engine-side bookkeeping, called right before OnEnable (true) and right
  // after OnDisable (false), whether or not a subclass overrides those: the
  // render list uses it so that renderers join and leave without relying on
  // every subclass calling its base.
  virtual void EnabledStateChanged(bool /*enabled*/) {}

  template <class T>
  static std::shared_ptr<Component> CloneAs(const T& self) {
    return std::make_shared<T>(self);
  }

 private:
  friend class GameObject;
  friend class Engine;
  friend class RoutineRunner;
  // The routines this component started (ended ones are pruned as it grows).
  void AddRoutine(std::shared_ptr<CoroutineState> s);
  // One of its routines has ended: ended ones are dropped once half the list
  // has ended, so a burst of routines does not keep its states alive.
  void RoutineEnded();
  std::vector<std::shared_ptr<CoroutineState>> TakeRoutines() { return std::exchange(routines_, {}); }

  std::vector<std::shared_ptr<CoroutineState>> routines_;
  size_t routinesPruneAt_ = 8;
  size_t routinesEnded_ = 0;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and not yet balanced by OnDisable
};

// Gives a component class its script-visible type name and its entry in the
// type registry (declare the entry's base and fields with ORV_TYPE, see
// TypeRegistry.h):
//   class Camera : public Component { ORV_COMPONENT(Camera) ... };
#define ORV_COMPONENT(Name)                                                                   \
 public:                                                                                      \
  static constexpr std::string_view kTypeName = #Name;                                        \
  std::string_view TypeName() const override { return kTypeName; }                           \
  const ::orv::engine::TypeInfo& Type() const override { return ::orv::engine::TypeOf<Name>(); } \
                                                                                              \
 private:

}  // namespace orv::engine
