// SPDX-License-Identifier: MIT
// Relays a window animation's events to its UIController: OnAnimationStart
// and OnAnimationMiddle forward; OnAnimationClose forwards and then
// deactivates `gameObject` when one is set. Clip events of the animator on
// the same object arrive through OnAnimationEvent.
#pragma once

#include "client/ui/UIController.h"
#include "engine/core/Component.h"
#include "engine/ui/Animator.h"

namespace orv {

class AnimationOnClose : public engine::Component, public engine::IAnimationEventReceiver {
  ORV_COMPONENT(AnimationOnClose)

 public:
  // The object deactivated by OnAnimationClose ("gameObject" to scripts and templates).
  engine::Handle<engine::GameObject> target;
  engine::Handle<UIController> uiController;

  void OnAnimationStart();
  void OnAnimationMiddle();
  void OnAnimationClose();
  void OnAnimationEvent(const engine::AnimationEvent& e) override;
};

}  // namespace orv
