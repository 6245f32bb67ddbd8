// SPDX-License-Identifier: MIT
// Image as scripts see it: a Graphic (its fields come from the registry).
#include "engine/ui/Image.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindImage() { Class<engine::Image>("Image").Doc("A UI picture: a sprite or a plain colour.").Base<engine::Graphic>(); }

}  // namespace orv::lua
