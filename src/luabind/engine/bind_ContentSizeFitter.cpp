// SPDX-License-Identifier: MIT
// ContentSizeFitter as scripts see it: its fields come from the type registry.
#include "engine/ui/ContentSizeFitter.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindContentSizeFitter() {
  Class<engine::ContentSizeFitter>("ContentSizeFitter")
      .Doc("Sizes its rect to what its content needs.")
      .Base<engine::Component>();
}

}  // namespace orv::lua
