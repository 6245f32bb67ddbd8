// SPDX-License-Identifier: MIT
// Plays an AnimatorController on its object: keeps the parameter values,
// the current state and its time; every frame it advances the state's clip
// (sampling its curves onto the object tree and firing the clip's events),
// then takes the first transition whose conditions hold. Triggers are used
// up by the transition that reads them. State behaviours hear each state's
// enter, update and exit.
//
// Becoming enabled puts the animator back to its default state with the
// parameters' default values (so a window reopened plays its show animation
// from the start). Clip events go to the components on the animator's object
// that implement IAnimationEventReceiver.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/AnimatorController.h"
#include "engine/ui/StateMachineBehaviour.h"
#include "engine/core/Component.h"

namespace orv::engine {

class TextAsset;

class IAnimationEventReceiver {
 public:
  virtual ~IAnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const AnimationEvent& e) = 0;
};

class Animator : public Component {
  ORV_COMPONENT(Animator)

 public:
  Animator() = default;
  Animator(const Animator& other);

  // A stable 32-bit hash of a name (FNV-1a), for parameter and state ids.
  static int StringToHash(std::string_view name);

  // The controller as a JSON text asset (what templates name); setting it
  // reads it and sets the runtime controller (nothing when it is not valid).
  const std::shared_ptr<TextAsset>& controller() const { return controllerAsset_; }
  void setController(std::shared_ptr<TextAsset> asset);
  const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
  void setRuntimeAnimatorController(std::shared_ptr<AnimatorController> c);

  float speed = 1;

  // Parameters by name or hash. Unknown names, and names of another type,
  // change nothing (a warning names them) and read as false / 0.
  void SetBool(std::string_view name, bool value);
  void SetBool(int hash, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;

  // Jumps to a state (entering it at a normalised time); false when unknown.
  bool Play(std::string_view stateName, float normalizedTime = 0);
  // Default state, default parameter values.
  void Rebind();
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  bool HasState(std::string_view name) const;
  // True until the machine has left its default state (also before its first step).
  bool InDefaultState() const { return !controller_ || state_ < 0 || state_ == controller_->defaultState; }

  // Moves the state machine on by `seconds` (Update does this with the
  // frame delta).
  void Step(double seconds);

  void OnEnable() override;
  void Update() override;

 private:
  int Param(std::string_view name, AnimatorParameterType type) const;
  int ParamByHash(int hash, AnimatorParameterType type) const;
  void MakeBehaviours();
  void Enter(int state, float time);
  void Exit();
  void FireEvents(float from, float to, bool includeFrom);
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool TryTransition();
  void SetParam(int index, float value);

  std::shared_ptr<TextAsset> controllerAsset_;
  std::shared_ptr<AnimatorController> controller_;
  std::vector<float> values_;
  std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours_;
  int state_ = -1;
  float time_ = 0;
};

}  // namespace orv::engine
