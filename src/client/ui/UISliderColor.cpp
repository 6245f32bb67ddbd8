// SPDX-License-Identifier: MIT
#include "client/ui/UISliderColor.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace orv {

namespace {
// Tints a slider's fill with a colour blended from a list according to the slider's value. Apply
// reads the value, gets the colour from ColorAt and writes it to the fill image found through
// FillOf; a missing slider, fill or image leaves everything as it is.
engine::Image* FillOf(engine::Slider* s) {
  engine::RectTransform* f = s ? s->fillRect() : nullptr;
  return f ? f->gameObject()->GetComponent<engine::Image>() : nullptr;
}
}  // namespace

void UISliderColor::Awake() {
  if (!mSlider && gameObject()) mSlider = gameObject()->GetComponent<engine::Slider>();
}

void UISliderColor::Start() {
  if (engine::Image* fill = FillOf(mSlider.get())) {
    const engine::Color c = fill->color();
    fill->setColor({1, 0, 0, c.a});
  }
  Apply();
}

engine::Color UISliderColor::ColorAt(float value) const {
  // Must come first, as size() - 1 on an empty list would wrap round to a huge unsigned number.
  if (colors.empty()) return engine::Color::White();
  const float v = value * static_cast<float>(colors.size() - 1);
  const float a = std::floor(v);
  if (a < 0) return colors.front();
  const auto i = static_cast<size_t>(a);
  // Three colours and value 0.75 give v = 1.5, halfway between the second and third. At value 1
  // there is no next colour, so the last is returned.
  if (i + 1 < colors.size()) {
    const float t = v - a;
    const engine::Color& x = colors[i];
    const engine::Color& y = colors[i + 1];
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  return colors.back();
}

void UISliderColor::Apply() {
  engine::Slider* s = mSlider.get();
  engine::Image* fill = FillOf(s);
  if (!fill) return;
  const engine::Color c = ColorAt(s->value());
  // Keeps the fill's own alpha; the alpha in colors has no effect here.
  fill->setColor({c.r, c.g, c.b, fill->color().a});
}

ORV_TYPE(UISliderColor, engine::Component) {
  type.Field("colors", &UISliderColor::colors).Doc("The colours along the slider, first to last.")
      .Field("mSlider", &UISliderColor::mSlider).Doc("The slider whose fill is coloured (the one on this object unless set).");
}

}  // namespace orv
