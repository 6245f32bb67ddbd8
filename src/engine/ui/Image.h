// SPDX-License-Identifier: MIT
// A rectangle in the graphic's colour, or a sprite stretched over the
// rectangle and tinted by the colour: panels, backgrounds, buttons, icons.
// Its mesh is one quad over its rect.
#pragma once

#include <memory>

#include "engine/ui/Graphic.h"

namespace orv::engine {

class Sprite;

class Image : public Graphic {
  ORV_COMPONENT(Image)

 public:
  Image() = default;
  Image(const Image& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  // nullptr: a plain filled rectangle.
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void setSprite(std::shared_ptr<Sprite> s);

  SDL_Texture* MainTexture(RenderDevice& device, int index) override;

 protected:
  void PopulateMesh(VertexHelper& vh) override;

 private:
  std::shared_ptr<Sprite> sprite_;
};

}  // namespace orv::engine
