// SPDX-License-Identifier: MIT
// An animator state behaviour ("UILogoAnimatorEvent" in a controller's
// state): when a state it is attached to is left, the animator's object is
// deactivated (the logo hides itself once its animation has played).
#pragma once

#include "engine/ui/StateMachineBehaviour.h"

namespace orv {

class UILogoAnimatorEvent : public engine::StateMachineBehaviour {
 public:
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info) override;
};

}  // namespace orv
