// SPDX-License-Identifier: MIT
// AnimationOnClose as scripts see it: the three relays; the fields
// (gameObject, uiController) come from the type registry.
#include "client/ui/AnimationOnClose.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(AnimationOnClose) {
  orv::lua::Class<orv::AnimationOnClose>("AnimationOnClose")
      .Base<orv::engine::Component>()
      .Doc("Relays a window animation's events to its UIController and deactivates an object on close.")
      .Method("OnAnimationStart", &orv::AnimationOnClose::OnAnimationStart)
      .Doc("Forwards to the controller.")
      .Method("OnAnimationMiddle", &orv::AnimationOnClose::OnAnimationMiddle)
      .Doc("Forwards to the controller.")
      .Method("OnAnimationClose", &orv::AnimationOnClose::OnAnimationClose)
      .Doc("Forwards to the controller, then deactivates gameObject when set.");
}
