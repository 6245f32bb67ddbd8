// SPDX-License-Identifier: MIT
// A behaviour attached to animator states: told when one of its states is
// entered, updated each frame and exited. A controller names behaviours by
// type name; classes register a maker under that name (Register), and each
// animator makes its own instances when its controller is set.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace orv::engine {

class Animator;

struct AnimatorStateInfo {
  int nameHash = 0;       // Animator::StringToHash of the state's name
  std::string name;
  float length = 0;        // [Unit: seconds] the clip's length
  float normalizedTime = 0;  // time / length (loops count up past 1)
  bool loop = false;
  bool IsName(const std::string& n) const { return n == name; }
};

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*info*/) {}
  virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*info*/) {}
  virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*info*/) {}

  using Maker = std::function<std::unique_ptr<StateMachineBehaviour>()>;
  // Registers a maker for a type name (during static initialisation or on
  // the main thread). A second registration of a name replaces the first.
  static void Register(const std::string& typeName, Maker maker);
  // A new behaviour of that type, or nullptr when no maker is registered.
  static std::unique_ptr<StateMachineBehaviour> Make(const std::string& typeName);
};

}  // namespace orv::engine
