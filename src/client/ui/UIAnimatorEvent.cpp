// SPDX-License-Identifier: MIT
#include "client/ui/UIAnimatorEvent.h"

namespace orv {

// Applies a window's visibility when an animator state ends. A lookup that finds no controller
// also counts as done, so a controller added later is not picked up.
void UIAnimatorEvent::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& /*info*/) {
  if (!lookedUp_ && animator.gameObject()) {
    controller_ = animator.gameObject()->GetComponent<UIController>();
    lookedUp_ = true;
  }
  if (auto* c = controller_.get()) c->UpdateActive();
}

namespace {
// Initialising this constant registers the factory under its name; the value itself carries
// nothing.
const bool registered = [] {
  engine::StateMachineBehaviour::Register("UIAnimatorEvent", [] { return std::make_unique<UIAnimatorEvent>(); });
  return true;
}();
}  // namespace

}  // namespace orv
