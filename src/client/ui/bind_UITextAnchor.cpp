// SPDX-License-Identifier: MIT
// UITextAnchor as scripts see it: target and margins are registry fields.
#include "client/ui/UITextAnchor.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(UITextAnchor) {
  orv::lua::Class<orv::UITextAnchor>("UITextAnchor")
      .Base<orv::engine::Component>()
      .Doc("Keeps its rectangle fitted around a target text with margins.")
      .Method("Fit", &orv::UITextAnchor::Fit)
      .Doc("Fits the rectangle around the target now.");
}
