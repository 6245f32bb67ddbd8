// SPDX-License-Identifier: MIT
#include "engine/gfx/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/SpriteBatch.h"
#include "engine/gfx/Texture.h"

namespace orv::engine {

// Fills corners_ for Render, which dereferences sprite_ and its texture unchecked and so relies on
// a true result from here first. A missing or destroyed sprite or texture gives false and leaves
// the previous corners and bounds in place.
bool SpriteRenderer::Prepare(RenderBounds& out) {
  if (!sprite_ || !sprite_->texture() || sprite_->IsDestroyed() || sprite_->texture()->IsDestroyed()) return false;
  const glm::vec2 lo = sprite_->boundsMin(), hi = sprite_->boundsMax();
  // Negating and swapping the edges mirrors around the pivot: lo.x = -1, hi.x = 3 flipped gives
  // left = 1, right = -3, so the source's left edge lands on the right.
  const float left = flipX ? -lo.x : lo.x, right = flipX ? -hi.x : hi.x;
  const float top = flipY ? -hi.y : hi.y, bottom = flipY ? -lo.y : lo.y;
  const glm::mat4 m = transform()->localToWorldMatrix();
  const glm::vec2 ax(m[0]), ay(m[1]), o(m[3]);
  corners_ = {o + ax * left + ay * top, o + ax * right + ay * top, o + ax * right + ay * bottom,
              o + ax * left + ay * bottom};
  // Rotation or mirroring can make any corner the extreme one, so all four are compared.
  min_ = glm::min(glm::min(corners_[0], corners_[1]), glm::min(corners_[2], corners_[3]));
  max_ = glm::max(glm::max(corners_[0], corners_[1]), glm::max(corners_[2], corners_[3]));
  out.min = min_;
  out.max = max_;
  out.z = m[3][2];
  // The low bit holds the blend: texture id 7 gives 14, or 15 when additive.
  out.batchKey = static_cast<uint32_t>(sprite_->texture()->GetInstanceID()) * 2u +
                 (material_->blendMode() == BlendMode::Additive ? 1u : 0u);
  return true;
}

void SpriteRenderer::Render(RenderContext& ctx) {
  if (!ctx.batch || !ctx.view) return;
  Texture& tex = *sprite_->texture();
  // May upload waiting pixels first; null without a device copy.
  SDL_Texture* t = tex.deviceTexture();
  if (!t) return;
  const Rect& r = sprite_->rect();
  const int tw = tex.width(), th = tex.height();
  // Our rectangles count rows from the bottom, SDL's from the top.
  int x0 = static_cast<int>(std::lround(r.x)), x1 = static_cast<int>(std::lround(r.x + r.width));
  // With th = 64, r.y = 16 and height 16, the rows are y0 = 32 to y1 = 48.
  int y1 = th - static_cast<int>(std::lround(r.y)), y0 = th - static_cast<int>(std::lround(r.y + r.height));
  x0 = std::clamp(x0, 0, tw), x1 = std::clamp(x1, 0, tw), y0 = std::clamp(y0, 0, th), y1 = std::clamp(y1, 0, th);
  if (x1 <= x0 || y1 <= y0) return;
  const SDL_Rect src{x0, y0, x1 - x0, y1 - y0};
  const CameraView& v = *ctx.view;
  const std::array<glm::vec2, 4> px = {v.ToPixels(corners_[0]), v.ToPixels(corners_[1]), v.ToPixels(corners_[2]),
                                       v.ToPixels(corners_[3])};
  const Color& mc = material_->color();
  const Color c{color_.r * mc.r, color_.g * mc.g, color_.b * mc.b, color_.a * mc.a};
  ctx.batch->DrawQuad(t, tw, th, src, px, SDL_Color{c.R8(), c.G8(), c.B8(), c.A8()}, material_->blendMode());
}

ORV_TYPE(SpriteRenderer, Renderer) {
  // The setter keeps material_ non-null, which Prepare and Render depend on.
  type.Asset("sprite", "Sprite", &SpriteRenderer::sprite, &SpriteRenderer::setSprite)
      .Field("color", &SpriteRenderer::color, &SpriteRenderer::setColor)
      .Doc("The colour the sprite is tinted with.")
      .Field("flipX", &SpriteRenderer::flipX)
      .Doc("Mirrors the sprite left to right.")
      .Field("flipY", &SpriteRenderer::flipY)
      .Doc("Mirrors the sprite top to bottom.")
      .Asset("material", "Material", &SpriteRenderer::material, &SpriteRenderer::setMaterial);
}

}  // namespace orv::engine
