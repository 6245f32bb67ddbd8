// SPDX-License-Identifier: MIT
// A texture drawn over the rect, through a UV rectangle: uvRect (x, y,
// width, height) in fractions of the texture, y from its bottom as texture
// coordinates count. (0, 0, 1, 1) shows it whole; (0, 0, 2, 1) would need
// tiling and is clamped to the texture. Without a texture: the colour.
#pragma once

#include <memory>

#include "engine/ui/Graphic.h"

namespace orv::engine {

class Texture;

class RawImage : public Graphic {
  ORV_COMPONENT(RawImage)

 public:
  RawImage() = default;
  RawImage(const RawImage& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void setTexture(std::shared_ptr<Texture> t);
  const Rect& uvRect() const { return uvRect_; }
  void setUvRect(const Rect& r);

  SDL_Texture* MainTexture(RenderDevice& device, int index = 0) override;

 protected:
  void PopulateMesh(VertexHelper& vh) override;

 private:
  std::shared_ptr<Texture> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace orv::engine
