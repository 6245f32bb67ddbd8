// SPDX-License-Identifier: MIT
#include "client/ui/AnimationOnClose.h"

#include "engine/core/TypeRegistry.h"

namespace orv {

// Passes a window animation's start, middle and close moments on to the controller; when its
// handle yields nothing, the forwarding is skipped. Clip events come in by name through
// OnAnimationEvent, which ends in the same three methods that can also be called directly.
void AnimationOnClose::OnAnimationStart() {
  if (auto* c = uiController.get()) c->OnAnimationStart();
}

void AnimationOnClose::OnAnimationMiddle() {
  if (auto* c = uiController.get()) c->OnAnimationMiddle();
}

void AnimationOnClose::OnAnimationClose() {
  if (auto* c = uiController.get()) c->OnAnimationClose();
  // Comes after the forwarding, so the controller's handler has run before this call deactivates
  // the object.
  if (auto* go = target.get()) go->SetActive(false);
}

void AnimationOnClose::OnAnimationEvent(const engine::AnimationEvent& e) {
  // Names must match exactly; an event with another name is ignored.
  if (e.functionName == "OnAnimationStart") OnAnimationStart();
  else if (e.functionName == "OnAnimationMiddle") OnAnimationMiddle();
  else if (e.functionName == "OnAnimationClose") OnAnimationClose();
}

ORV_TYPE(AnimationOnClose, engine::Component) {
  type.Field("gameObject", &AnimationOnClose::target)
      .Doc("The object OnAnimationClose deactivates (none: nothing is deactivated).")
      .Field("uiController", &AnimationOnClose::uiController)
      .Doc("The window the animation events are forwarded to.");
}

}  // namespace orv
