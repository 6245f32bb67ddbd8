// SPDX-License-Identifier: MIT
// Clips every graphic below its object to its rect: quads are cut on the
// CPU (positions, texture coordinates and colours interpolated), so what is
// outside is neither drawn nor hit by ray casts. Masks nest: a graphic below
// two masks is clipped to both. The clip is the screen-aligned bounds of the
// rect; a rotated mask clips to its bounding box.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace orv::engine {

class RectTransform;

class RectMask2D : public Component {
  ORV_COMPONENT(RectMask2D)

 public:
  RectMask2D() = default;
  RectMask2D(const RectMask2D& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  RectTransform* rectTransform() const;
  // [Unit: screen pixels, y up] This rect's bounds, cut by the masks above,
  // as of the canvas's last draw or ray cast.
  const Rect& clipRect() const { return clip_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Canvas;
  const RectMask2D* parentMask_ = nullptr;  // set when the canvas collects its tree
  int index_ = 0;                           // in the canvas's list of masks
  Rect clip_;
};

}  // namespace orv::engine
