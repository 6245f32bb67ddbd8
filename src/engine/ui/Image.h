// SPDX-License-Identifier: MIT
// A plain filled rectangle in the graphic's colour: panels, backgrounds,
// buttons. Its mesh is one quad over its rect. (Sprites come with the asset
// bundles.)
#pragma once

#include "engine/ui/Graphic.h"

namespace orv::engine {

class Image : public Graphic {
  ORV_COMPONENT(Image)

 public:
  Image() = default;
  Image(const Image& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }
};

}  // namespace orv::engine
