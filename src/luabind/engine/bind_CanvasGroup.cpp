// SPDX-License-Identifier: MIT
// CanvasGroup as scripts see it: its fields come from the type registry.
#include "engine/ui/CanvasGroup.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindCanvasGroup() {
  Class<engine::CanvasGroup>("CanvasGroup")
      .Doc("Alpha, blocking and interactability for a whole UI subtree.")
      .Base<engine::Component>();
}

}  // namespace orv::lua
