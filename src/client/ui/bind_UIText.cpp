// SPDX-License-Identifier: MIT
// UIText as scripts see it: the text (markup resolved on writing) and the
// click that reports links; its settings are Text's.
#include "client/ui/UIText.h"
#include "engine/ui/PointerEventData.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(UIText) {
  using orv::UIText;
  orv::lua::Class<UIText>("UIText")
      .Base<orv::engine::Text>()
      .Doc("Rich text with links (`<url=target>shown</url>`) and inline images (`<quad ... />`); a click on a link calls Text.OnClickUrl(target, position).")
      .Property("text", +[](const UIText& t) { return t.text(); },
                +[](UIText& t, std::string v) { t.setText(std::move(v)); })
      .Doc("The text; writing reads the link and image markup (raises on a malformed placeholder number), reading gives it with the links replaced by their shown texts.")
      .Method("OnPointerClick",
              +[](UIText& t, glm::vec2 position) {
                orv::engine::PointerEventData data;
                data.position = position;
                t.OnPointerClick(data);
              })
      .Doc("Handles a click at a screen position (pixels, y up): every link under it is reported.", {"eventData"});
}
