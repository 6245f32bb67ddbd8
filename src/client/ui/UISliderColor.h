// SPDX-License-Identifier: MIT
// Colours a slider's fill by its value: with v = value x (colours - 1), the
// blend of colours floor(v) and floor(v) + 1 (the first colour below 0, the
// last at the end). The fill keeps its own alpha.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Color.h"
#include "engine/ui/Slider.h"

namespace orv {

class UISliderColor : public engine::Component {
  ORV_COMPONENT(UISliderColor)

 public:
  UISliderColor() = default;
  UISliderColor(const UISliderColor& other) : engine::Component(other), colors(other.colors) {}
  std::shared_ptr<engine::Component> Clone() const override { return CloneAs(*this); }

  std::vector<engine::Color> colors = {engine::Color{1, 0, 0, 1}, engine::Color{1, 0.92f, 0.016f, 1},
                                       engine::Color{0, 1, 0, 1}};
  engine::Handle<engine::Slider> mSlider;

  // The colour for a slider value (0..1 of the way).
  engine::Color ColorAt(float value) const;
  void Apply();

  void Awake() override;
  void Start() override;
  void Update() override { Apply(); }
};

}  // namespace orv
