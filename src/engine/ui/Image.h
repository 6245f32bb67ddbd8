// SPDX-License-Identifier: MIT
// A plain filled rectangle in the graphic's colour: panels, backgrounds,
// buttons. (Sprites come with the asset bundles.)
#pragma once

#include "engine/ui/Graphic.h"

namespace orv::engine {

class Image : public Graphic {
  ORV_COMPONENT(Image)

 public:
  Image() = default;
  Image(const Image& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Draw(SDL_Renderer* renderer, int screenWidth, int screenHeight) override;
};

}  // namespace orv::engine
