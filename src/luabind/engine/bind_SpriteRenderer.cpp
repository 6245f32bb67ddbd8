// SPDX-License-Identifier: MIT
// SpriteRenderer as scripts see it: its fields (color, flipX, flipY) come
// from its type entry; sprite and material are named here so that scripts
// get and set the objects themselves (the type entry's asset fields speak
// asset names, which templates use); sharedMaterial is the same material.
#include "engine/gfx/SpriteRenderer.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::SpriteRenderer;

void BindSpriteRenderer() {
  auto getMaterial = +[](const SpriteRenderer& r) { return r.material(); };
  auto setMaterial = +[](SpriteRenderer& r, std::shared_ptr<engine::Material> m) { r.setMaterial(std::move(m)); };
  Class<SpriteRenderer>("SpriteRenderer")
      .Doc("Draws a sprite at its object, tinted by its colour, mirrored by flipX and flipY.")
      .Base<engine::Renderer>()
      .Property("sprite", +[](const SpriteRenderer& r) { return r.sprite(); },
                +[](SpriteRenderer& r, std::shared_ptr<engine::Sprite> s) { r.setSprite(std::move(s)); })
      .Doc("The sprite drawn (nil: nothing).")
      .Property("material", getMaterial, setMaterial)
      .Doc("The blend: Sprites/Default or Sprites/Additive (nil restores the default).")
      .Property("sharedMaterial", getMaterial, setMaterial)
      .Doc("The same material (materials are shared).");
}

}  // namespace orv::lua
