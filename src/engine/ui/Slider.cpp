// SPDX-License-Identifier: MIT
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

// Maps a pointer position or arrow key to a value between two limits and shows it through the
// anchors of a fill rect and a handle, either of which may be absent. Input ends in Set, which
// limits and rounds the value, redraws, and notifies only on a real change. Drawing and dragging
// both work on the normalized value and flip it for reversed directions, so the two must stay
// mirror images. Copies keep the settings and the value but not the listeners.
Slider::Slider(const Slider& other)
    : Selectable(other), fill_(other.fill_), handle_(other.handle_), min_(other.min_), max_(other.max_),
      value_(other.value_), whole_(other.whole_), direction_(other.direction_) {}

void Slider::setMinValue(float v) {
  min_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::setMaxValue(float v) {
  max_ = v;
  Set(value_, true);
  // Needed although Set also redraws: Set returns early if the value still fits, yet its place has
  // moved. Raising the maximum from 10 to 20 takes a value of 5 from 0.5 to 0.25 of the track.
  UpdateVisuals();
}
void Slider::setWholeNumbers(bool v) {
  whole_ = v;
  // Rounds the present value at once when turned on, and notifies if that changes it.
  Set(value_, true);
  UpdateVisuals();
}
void Slider::setDirection(SliderDirection d) {
  direction_ = d;
  UpdateVisuals();
}
void Slider::setFillRect(RectTransform* r) {
  fill_ = r;
  UpdateVisuals();
}
void Slider::setHandleRect(RectTransform* r) {
  handle_ = r;
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Swapped limits work: from 10 to 0, a value of 7 gives -3 /
  // -10 = 0.3.
  if (max_ == min_) return 0;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float v) { setValue(min_ + (max_ - min_) * std::clamp(v, 0.0f, 1.0f)); }

void Slider::Set(float v, bool notify) {
  // Clamping would let a NaN through, so anything not finite becomes the minimum.
  if (!std::isfinite(v)) v = min_;
  // Sorted first because clamp requires its lower bound not to exceed the upper, and minValue may
  // be the larger.
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (whole_) v = std::round(v);
  if (v == value_) return;
  // Stored and drawn before the event, so listeners that read the slider see the new value.
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged_.Invoke(value_);
}

void Slider::UpdateVisuals() {
  const float n = reversed() ? 1.0f - normalizedValue() : normalizedValue();
  const int a = axis();
  if (RectTransform* f = fill_.get()) {
    glm::vec2 amin = f->anchorMin(), amax = f->anchorMax();
    // A reversed fill grows from the far end: at 0.25, n is 0.75 and the fill spans 0.75 to 1.
    if (reversed()) {
      amin[a] = n;
      amax[a] = 1;
    } else {
      amin[a] = 0;
      amax[a] = n;
    }
    f->setAnchors(amin, amax);
  }
  if (RectTransform* h = handle_.get()) {
    glm::vec2 amin = h->anchorMin(), amax = h->anchorMax();
    // Both anchors meet at one point on this axis, so they set the handle's place and not its
    // length.
    amin[a] = amax[a] = n;
    h->setAnchors(amin, amax);
  }
}

void Slider::UpdateDrag(glm::vec2 screen) {
  // The track is the parent of the handle (or of the fill).
  RectTransform* moving = handle_.get() ? handle_.get() : fill_.get();
  // With neither handle nor fill, the slider's own rect serves as the track.
  RectTransform* track = moving ? dynamic_cast<RectTransform*>(moving->parent()) : rectTransform();
  if (!track) return;
  const glm::vec4 local = track->worldToLocalMatrix() * glm::vec4(screen, 0.0f, 1.0f);
  const Rect r = track->rect();
  const int a = axis();
  const float size = r.size()[a];
  if (size <= 0) return;
  // On a track from -100 to 100, a pointer at -50 gives 50 / 200 = 0.25, which is 2.5 in a range
  // of 0 to 10.
  float t = std::clamp((glm::vec2(local)[a] - r.min()[a]) / size, 0.0f, 1.0f);
  if (reversed()) t = 1.0f - t;
  setNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
  // The value jumps on the press itself, before any drag.
  UpdateDrag(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (!IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
  UpdateDrag(e.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnMove(AxisEventData& e) {
  if (!IsInteractable()) {
    Selectable::OnMove(e);
    return;
  }
  const bool horizontal = axis() == 0;
  float sign = 0;
  if (horizontal && e.moveDir == MoveDirection::Left) sign = -1;
  if (horizontal && e.moveDir == MoveDirection::Right) sign = 1;
  if (!horizontal && e.moveDir == MoveDirection::Down) sign = -1;
  if (!horizontal && e.moveDir == MoveDirection::Up) sign = 1;
  if (sign == 0) {
    // Arrows across the slider's axis are left to focus navigation.
    Selectable::OnMove(e);
    return;
  }
  if (reversed()) sign = -sign;
  // A range of 0 to 5 moves by 0.5, or by 1 with whole numbers. Set limits the result, and the
  // event is used even at the ends, so focus stays here.
  setValue(value_ + sign * Step());
  e.Use();
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // A copied slider has its value but has not yet placed its rects, so they are set here.
  UpdateVisuals();
}

// The value is listed after the limits and rounding; set in that order, it is checked against the
// new limits and not the old.
ORV_TYPE(Slider, Selectable) {
  type.Enum<SliderDirection>("SliderDirection", {{"LeftToRight", SliderDirection::LeftToRight},
                                                 {"RightToLeft", SliderDirection::RightToLeft},
                                                 {"BottomToTop", SliderDirection::BottomToTop},
                                                 {"TopToBottom", SliderDirection::TopToBottom}})
      .Field("fillRect", &Slider::fillRect, &Slider::setFillRect)
      .Doc("The rect stretched from the start of the track to the value.")
      .Field("handleRect", &Slider::handleRect, &Slider::setHandleRect)
      .Doc("The rect placed at the value.")
      .Field("direction", &Slider::direction, &Slider::setDirection)
      .Doc("LeftToRight, RightToLeft, BottomToTop or TopToBottom.")
      .Field("minValue", &Slider::minValue, &Slider::setMinValue)
      .Doc("The value at the start of the track.")
      .Field("maxValue", &Slider::maxValue, &Slider::setMaxValue)
      .Doc("The value at the end of the track.")
      .Field("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
      .Doc("Values are rounded to whole numbers.")
      .Field("value", &Slider::value, &Slider::setValue)
      .Doc("The current value; setting it notifies when it changes.");
}

}  // namespace orv::engine
