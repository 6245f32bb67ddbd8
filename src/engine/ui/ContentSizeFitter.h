// SPDX-License-Identifier: MIT
// Sizes its own rect to what the layout elements of its object ask for: the
// minimum or the preferred size, per axis (Unconstrained: left alone). With a
// layout group on the same object, that is the size of the children.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Layout.h"

namespace orv::engine {

enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

class ContentSizeFitter : public Component, public ILayoutSelfController {
  ORV_COMPONENT(ContentSizeFitter)

 public:
  ContentSizeFitter() = default;
  ContentSizeFitter(const ContentSizeFitter& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  FitMode horizontalFit() const { return horizontal_; }
  void setHorizontalFit(FitMode m);
  FitMode verticalFit() const { return vertical_; }
  void setVerticalFit(FitMode m);

  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }
  void OnEnable() override { SetDirty(); }
  void SetDirty();

 private:
  void Fit(int axis);
  FitMode horizontal_ = FitMode::Unconstrained;
  FitMode vertical_ = FitMode::Unconstrained;
};

}  // namespace orv::engine
