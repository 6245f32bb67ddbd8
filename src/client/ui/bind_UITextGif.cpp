// SPDX-License-Identifier: MIT
// UITextGif as scripts see it: texts and interval are registry fields.
#include "client/ui/UITextGif.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(UITextGif) {
  orv::lua::Class<orv::UITextGif>("UITextGif")
      .Base<orv::engine::Component>()
      .Doc("Cycles the object's text through a list of strings.");
}
