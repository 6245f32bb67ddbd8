// SPDX-License-Identifier: MIT
// Text as scripts see it: the string and its settings are registry fields;
// here its preferred size.
#include "engine/ui/Text.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindText() {
  using engine::Text;
  Class<Text>("Text")
      .Base<engine::Graphic>()
      .Property("preferredWidth", &Text::preferredWidth)
      .Property("preferredHeight", &Text::preferredHeight);
}

}  // namespace orv::lua
