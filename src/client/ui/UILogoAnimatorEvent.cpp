// SPDX-License-Identifier: MIT
#include "client/ui/UILogoAnimatorEvent.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Animator.h"

namespace orv {

// Deactivates the animator's object when the state is left, and registers the class under its
// string name during static initialisation.
void UILogoAnimatorEvent::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& /*info*/) {
  if (auto* go = animator.gameObject()) go->SetActive(false);
}

namespace {
// The bool exists only so that its initialiser performs the registration.
const bool registered = [] {
  engine::StateMachineBehaviour::Register("UILogoAnimatorEvent", [] { return std::make_unique<UILogoAnimatorEvent>(); });
  return true;
}();
}  // namespace

}  // namespace orv
