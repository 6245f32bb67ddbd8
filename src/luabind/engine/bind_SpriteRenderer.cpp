// SPDX-License-Identifier: MIT
// SpriteRenderer as scripts see it: sprite, colour, flips and material
// (material and sharedMaterial are the same here: materials are shared).
#include "engine/core/ComponentFactory.h"
#include "engine/gfx/SpriteRenderer.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::SpriteRenderer;

void BindSpriteRenderer() {
  auto getMaterial = +[](const SpriteRenderer& r) { return r.material(); };
  auto setMaterial = +[](SpriteRenderer& r, std::shared_ptr<engine::Material> m) { r.setMaterial(std::move(m)); };
  Class<SpriteRenderer>("SpriteRenderer")
      .Base<engine::Renderer>()
      .Property("sprite", +[](const SpriteRenderer& r) { return r.sprite(); },
                +[](SpriteRenderer& r, std::shared_ptr<engine::Sprite> s) { r.setSprite(std::move(s)); })
      .Property("color", &SpriteRenderer::color, &SpriteRenderer::setColor)
      .Property("flipX", &SpriteRenderer::flipX)
      .Property("flipY", &SpriteRenderer::flipY)
      .Property("material", getMaterial, setMaterial)
      .Property("sharedMaterial", getMaterial, setMaterial);
  engine::ComponentFactory::Register<SpriteRenderer>();
}

}  // namespace orv::lua
