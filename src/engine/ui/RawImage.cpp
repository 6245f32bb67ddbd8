// SPDX-License-Identifier: MIT
#include "engine/ui/RawImage.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

// Draws a texture, or a part of it, as one rectangle filling the object's rect. The setters mark
// the vertices dirty only on a real change, PopulateMesh builds the quad from uvRect and the
// colour, and MainTexture supplies the device texture.
void RawImage::setTexture(std::shared_ptr<Texture> t) {
  if (t == texture_) return;
  texture_ = std::move(t);
  SetVerticesDirty();
}

void RawImage::setUvRect(const Rect& r) {
  if (r == uvRect_) return;
  uvRect_ = r;
  SetVerticesDirty();
}

SDL_Texture* RawImage::MainTexture(RenderDevice& /*device*/, int /*index*/) {
  // A texture can be destroyed while this pointer still holds it, so both cases give null.
  if (!texture_ || texture_->IsDestroyed()) return nullptr;
  return texture_->deviceTexture();
}

void RawImage::PopulateMesh(VertexHelper& vh) {
  const Rect r = rectTransform()->rect();
  // Our UVs count up from the bottom, SDL's down from the top.
  const float u0 = std::clamp(uvRect_.xMin(), 0.0f, 1.0f), u1 = std::clamp(uvRect_.xMax(), 0.0f, 1.0f);
  const float v0 = std::clamp(uvRect_.yMin(), 0.0f, 1.0f), v1 = std::clamp(uvRect_.yMax(), 0.0f, 1.0f);
  // For y 0.5 and height 0.5, v0 is 0.5 and v1 is 1, giving 0 to 0.5 from the top: the upper half.
  // Parts of uvRect outside 0 to 1 were clamped away, so the texture doesn't repeat.
  vh.AddRect(r.min(), r.max(), UIVertex::Bytes(color_), {u0, 1.0f - v1}, {u1, 1.0f - v0});
}

ORV_TYPE(RawImage, Graphic) {
  type.Asset("texture", "Texture", &RawImage::texture, &RawImage::setTexture)
      .Doc("The texture it shows.")
      .Field("uvRect", &RawImage::uvRect, &RawImage::setUvRect)
      .Doc("The part of the texture shown: x, y, width, height in fractions, y from the bottom.");
}

}  // namespace orv::engine
