// SPDX-License-Identifier: MIT
// UIWait as scripts see it: its slider and texts are registry fields.
#include "client/ui/UIWait.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(UIWait) {
  orv::lua::Class<orv::UIWait>("UIWait")
      .Base<orv::engine::Component>()
      .Doc("The boot loading screen: shows the progress of unpacking and of the script download.");
}
