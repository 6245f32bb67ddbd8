// SPDX-License-Identifier: MIT
// An animator state behaviour ("UIAnimatorEvent" in a controller's state):
// whenever a state it is attached to is left, the UIController on the
// animator's object applies its visibility (so a window's hide state
// deactivates the window once it has played). The controller is looked up
// once and kept.
#pragma once

#include "client/ui/UIController.h"
#include "engine/ui/StateMachineBehaviour.h"

namespace orv {

class UIAnimatorEvent : public engine::StateMachineBehaviour {
 public:
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info) override;

 private:
  engine::Handle<UIController> controller_;
  bool lookedUp_ = false;
};

}  // namespace orv
