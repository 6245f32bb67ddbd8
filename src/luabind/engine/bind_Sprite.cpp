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
// Creates sprites from a texture and a rectangle and lets scripts read their parts back. Script
// code uses the Rect of this namespace and the engine its own, so ToEngine converts on the way in
// and ToLua on the way out. Both fill the result by position, so the order x, y, width, height
// must match the fields of each type.
engine::Rect ToEngine(const Rect& r) { return {r.x, r.y, r.width, r.height}; }
Rect ToLua(const engine::Rect& r) { return {r.x, r.y, r.width, r.height}; }
}  // namespace

// The pivot goes in as a fraction but is read back in pixels: (0.5, 0.5) on a 64 by 32 rectangle
// reads as (32, 16).
void BindSprite() {
  Class<Sprite>("Sprite")
      .Doc("A rectangle of a texture drawn as a sprite, with its pivot.")
      .Base<engine::Object>()
      .Static("Create", +[](std::shared_ptr<engine::Texture> t, Rect rect, glm::vec2 pivot) {
        return Sprite::Create(std::move(t), ToEngine(rect), pivot);
      })
      .Doc("A sprite over rect of texture (pivot 0..1; pixelsPerUnit default 100).", {"texture", "rect", "pivot"})
      .Static("Create", +[](std::shared_ptr<engine::Texture> t, Rect rect, glm::vec2 pivot, float ppu) {
        // A 200 pixel wide rectangle at 100 pixels per unit is 2 world units wide; at 50 it is 4.
        return Sprite::Create(std::move(t), ToEngine(rect), pivot, ppu);
      })
      .Doc("", {"texture", "rect", "pivot", "pixelsPerUnit"})
      .Property("texture", +[](const Sprite& s) { return s.texture(); })
      .Doc("The texture it shows.")
      .Property("rect", +[](const Sprite& s) { return ToLua(s.rect()); })
      .Doc("Its rectangle in the texture, in pixels.")
      .Property("textureRect", +[](const Sprite& s) { return ToLua(s.textureRect()); })
      .Doc("Its rectangle in the texture after packing.")
      .Property("pivot", +[](const Sprite& s) { return s.pivotPixels(); })
      .Doc("The pivot in pixels from the rectangle's corner.")
      .Property("pixelsPerUnit", &Sprite::pixelsPerUnit)
      .Doc("Texture pixels per world unit.");
}

}  // namespace orv::lua
