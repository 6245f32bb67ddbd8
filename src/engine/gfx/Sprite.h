// SPDX-License-Identifier: MIT
// A sprite: a rectangle of a texture, a pivot and a scale.
//
//   rect           [Unit: texture pixels] x, y of the bottom-left corner
//                  (y counts from the texture's bottom row, see Texture.h),
//                  width and height.
//   pivot          the sprite's origin as a fraction of the rectangle:
//                  (0, 0) bottom-left, (0.5, 0.5) centre, (0, 1) top-left.
//                  Values outside 0..1 are allowed (an origin off the
//                  picture, as trimmed atlas frames use).
//   pixelsPerUnit  texture pixels per world unit (100: one pixel is 0.01).
//   border         [Unit: texture pixels] left, bottom, right, top widths of
//                  the edges a sliced UI image keeps unstretched (0: none).
//
// A sprite shares its texture; drawing reads the texture's device copy at
// draw time, so new pixels applied to the texture show at once. A rectangle
// that no longer fits a texture resized later is clipped to the texture when
// drawn.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Rect.h"

namespace orv::engine {

class Texture;

class Sprite final : public Object {
 public:
  // Scripts see the object as what it is, wherever it is handed out.
  const TypeInfo& Type() const override { return TypeOf<Sprite>(); }
  Sprite(std::shared_ptr<Texture> texture, const Rect& rect, glm::vec2 pivot, float pixelsPerUnit);

  // A sprite over `rect` of `texture`; nullptr with an error log line when
  // there is no texture, the rectangle is empty or not inside the texture,
  // or pixelsPerUnit is not positive.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, const Rect& rect,
                                        glm::vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                        std::string name = "");

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  // Same as rect (sprites here are never packed or trimmed after creation).
  const Rect& textureRect() const { return rect_; }
  const glm::vec2& pivot() const { return pivot_; }
  // [Unit: texture pixels] The pivot from the rectangle's bottom-left corner.
  glm::vec2 pivotPixels() const { return pivot_ * glm::vec2(rect_.width, rect_.height); }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // x left, y bottom, z right, w top; negative values are taken as 0.
  const glm::vec4& border() const { return border_; }
  void setBorder(const glm::vec4& b) { border_ = glm::max(b, glm::vec4(0.0f)); }
  // [Unit: world units] The sprite's corners around its pivot, unscaled.
  glm::vec2 boundsMin() const { return -pivotPixels() / pixelsPerUnit_; }
  glm::vec2 boundsMax() const { return (glm::vec2(rect_.width, rect_.height) - pivotPixels()) / pixelsPerUnit_; }

 protected:
  void ReleaseResources() override { texture_.reset(); }

 private:
  std::shared_ptr<Texture> texture_;
  Rect rect_;
  glm::vec2 pivot_;
  float pixelsPerUnit_;
  glm::vec4 border_{0.0f};
};

}  // namespace orv::engine
