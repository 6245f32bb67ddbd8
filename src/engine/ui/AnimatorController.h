// SPDX-License-Identifier: MIT
// What an animator plays: parameters (bool, trigger, int, float), states
// with their clip, speed and behaviours, and transitions between states with
// conditions on the parameters and optional exit times. It is data: read
// from a JSON text asset (docs/formats/animator.md) and shared by every
// animator that uses it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/AnimationClip.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace orv::engine {

enum class AnimatorParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultValue = 0;  // bool and trigger: 0 or 1
};

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int from = -1;  // state index; -1: any state (never into the state playing now)
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time of the source state
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
  float speed = 1;
  std::vector<std::string> behaviours;  // StateMachineBehaviour type names
};

class AnimatorController final : public Object {
 public:
  static constexpr std::string_view kTypeName = "AnimatorController";
  const TypeInfo& Type() const override { return TypeOf<AnimatorController>(); }

  // Reads the JSON form; nothing (and an error line naming `name`) when it
  // is not valid: unknown states in transitions, unknown parameters in
  // conditions, unknown properties or keys out of time order.
  static std::shared_ptr<AnimatorController> FromJson(std::string_view json, const std::string& name);

  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;
};

}  // namespace orv::engine
