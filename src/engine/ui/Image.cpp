// SPDX-License-Identifier: MIT
#include "engine/ui/Image.h"

#include "engine/core/TypeRegistry.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

void Image::setSprite(std::shared_ptr<Sprite> s) {
  if (s == sprite_) return;
  sprite_ = std::move(s);
  SetVerticesDirty();
}

void Image::PopulateMesh(VertexHelper& vh) {
  const Texture* tex = sprite_ ? sprite_->texture().get() : nullptr;
  if (!tex || tex->width() <= 0 || tex->height() <= 0) {
    Graphic::PopulateMesh(vh);
    return;
  }
  // Sprite rectangles count rows from the texture's bottom; texture
  // coordinates from its top.
  const Rect r = rectTransform()->rect();
  const Rect& s = sprite_->textureRect();
  const float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
  vh.AddRect(r.min(), r.max(), UIVertex::Bytes(color_), {s.x / w, 1.0f - (s.y + s.height) / h},
             {(s.x + s.width) / w, 1.0f - s.y / h});
}

SDL_Texture* Image::MainTexture(RenderDevice& /*device*/, int /*index*/) {
  return sprite_ && sprite_->texture() ? sprite_->texture()->deviceTexture() : nullptr;
}

ORV_TYPE(Image, Graphic) {
  type.Asset("sprite", "Sprite", &Image::sprite, &Image::setSprite).Doc("The sprite shown; none: a filled rectangle.");
}

}  // namespace orv::engine
