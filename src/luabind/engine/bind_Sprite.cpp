// SPDX-License-Identifier: MIT
// Sprite as scripts see it: Sprite.Create(texture, rect, pivot[, pixelsPerUnit])
// and its read-only parts.
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "luabind/Class.h"
#include "luabind/ValueTypes.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::Sprite;

namespace {
engine::Rect ToEngine(const Rect& r) { return {r.x, r.y, r.width, r.height}; }
Rect ToLua(const engine::Rect& r) { return {r.x, r.y, r.width, r.height}; }
}  // namespace

void BindSprite() {
  Class<Sprite>("Sprite")
      .Base<engine::Object>()
      .Static("Create", +[](std::shared_ptr<engine::Texture> t, Rect rect, glm::vec2 pivot) {
        return Sprite::Create(std::move(t), ToEngine(rect), pivot);
      })
      .Static("Create", +[](std::shared_ptr<engine::Texture> t, Rect rect, glm::vec2 pivot, float ppu) {
        return Sprite::Create(std::move(t), ToEngine(rect), pivot, ppu);
      })
      .Property("texture", +[](const Sprite& s) { return s.texture(); })
      .Property("rect", +[](const Sprite& s) { return ToLua(s.rect()); })
      .Property("textureRect", +[](const Sprite& s) { return ToLua(s.textureRect()); })
      .Property("pivot", +[](const Sprite& s) { return s.pivotPixels(); })
      .Property("pixelsPerUnit", &Sprite::pixelsPerUnit);
}

}  // namespace orv::lua
