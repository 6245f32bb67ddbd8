// SPDX-License-Identifier: MIT
// RawImage as scripts see it: its fields come from the type registry.
#include "engine/ui/RawImage.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindRawImage() {
  Class<engine::RawImage>("RawImage")
      .Doc("A UI picture of a texture through a UV rectangle.")
      .Base<engine::Graphic>();
}

}  // namespace orv::lua
