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
      .Doc("A UI text, one quad per character over a glyph atlas.")
      .Base<engine::Graphic>()
      .Property("preferredWidth", &Text::preferredWidth)
      .Doc("The width the text needs on one line, in pixels.")
      .Property("preferredHeight", &Text::preferredHeight)
      .Doc("The height the text needs at its width, in pixels.");
}

}  // namespace orv::lua
