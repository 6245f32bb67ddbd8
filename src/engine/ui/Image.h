// SPDX-License-Identifier: MIT
// A UI picture: a sprite, or without one a rectangle in the graphic's colour
// (panels, backgrounds, plain buttons).
//
//   Simple   the sprite stretched over the rect (preserveAspect: fitted
//            inside it, centred).
//   Sliced   nine pieces: the sprite's border edges keep their size, the
//            edges stretch along one axis and the centre along both (not
//            drawn when fillCenter is off). A rect smaller than the two
//            borders shrinks them in proportion. A sprite without a border
//            draws as Simple.
//   Filled   a part of the sprite, fillAmount (0..1) of it: Horizontal from
//            the left (fillOrigin 0) or the right (1), Vertical from the
//            bottom (0) or the top (1), Radial360 round the centre starting
//            at the bottom (0), right (1), top (2) or left (3), clockwise
//            unless fillClockwise is off.
//
// Sizes: one sprite pixel is one local unit at 100 pixels per unit (a sprite
// of 50 pixels per unit shows its pixels twice as large). An Image is a layout
// element: its preferred size is the sprite's size (Sliced and Simple alike).
#pragma once

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace orv::engine {

class Sprite;

enum class ImageType { Simple = 0, Sliced = 1, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };

class Image : public Graphic, public ILayoutElement {
  ORV_COMPONENT(Image)

 public:
  Image() = default;
  Image(const Image& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void setSprite(std::shared_ptr<Sprite> s);
  ImageType type() const { return type_; }
  void setType(ImageType t);
  bool preserveAspect() const { return preserveAspect_; }
  void setPreserveAspect(bool v);
  bool fillCenter() const { return fillCenter_; }
  void setFillCenter(bool v);
  FillMethod fillMethod() const { return fillMethod_; }
  void setFillMethod(FillMethod m);
  // [Limit: 0..1] clamped.
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float v);
  int fillOrigin() const { return fillOrigin_; }
  void setFillOrigin(int v);
  bool fillClockwise() const { return fillClockwise_; }
  void setFillClockwise(bool v);
  // Ray casts pass through where the sprite's alpha is below this (0..1);
  // 0: the whole rect is hit. Needs the sprite's pixels on the CPU.
  float alphaHitTestMinimumThreshold = 0.0f;

  // [Unit: local units] The sprite's size (0 without one).
  glm::vec2 spriteSize() const;
  bool hasBorder() const;

  SDL_Texture* MainTexture(RenderDevice& device, int index = 0) override;
  bool Raycast(glm::vec2 screenPoint) override;

  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float preferredWidth() const override { return spriteSize().x; }
  float preferredHeight() const override { return spriteSize().y; }

 protected:
  void PopulateMesh(VertexHelper& vh) override;

 private:
  void Changed();
  void SimpleMesh(VertexHelper& vh, const Rect& r, glm::u8vec4 c);
  void SlicedMesh(VertexHelper& vh, const Rect& r, glm::u8vec4 c);
  void FilledMesh(VertexHelper& vh, const Rect& r, glm::u8vec4 c);
  // The sprite's UV rect: top-left and bottom-right in SDL's v-down space.
  void SpriteUv(glm::vec2& tl, glm::vec2& br) const;

  std::shared_ptr<Sprite> sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1.0f;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  bool preserveAspect_ = false;
  bool fillCenter_ = true;
};

}  // namespace orv::engine
