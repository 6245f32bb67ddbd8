// SPDX-License-Identifier: MIT
// A value between minValue and maxValue picked by dragging a handle along a
// track. fillRect (a rect whose anchors span the track from its start to
// the value) and handleRect (anchored at the value) are children of the
// track areas: their anchors are set from the value. Pressing on the track
// jumps to the pointer, dragging follows it; the arrow keys along the
// slider's direction move it by a tenth (one step with wholeNumbers).
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/ValueEvent.h"

namespace orv::engine {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  ORV_COMPONENT(Slider)

 public:
  Slider() = default;
  Slider(const Slider& other);
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  float minValue() const { return min_; }
  void setMinValue(float v);
  float maxValue() const { return max_; }
  void setMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void setWholeNumbers(bool v);
  float value() const { return value_; }
  // Clamped (and rounded with wholeNumbers); notifies when it changes.
  void setValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void setNormalizedValue(float v);
  SliderDirection direction() const { return direction_; }
  void setDirection(SliderDirection d);
  RectTransform* fillRect() const { return fill_.get(); }
  void setFillRect(RectTransform* r);
  RectTransform* handleRect() const { return handle_.get(); }
  void setHandleRect(RectTransform* r);

  ValueEvent<float>& onValueChanged() { return onValueChanged_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnMove(AxisEventData& eventData) override;
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(glm::vec2 screen);
  int axis() const { return direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom; }
  float Step() const { return whole_ ? 1.0f : (max_ - min_) * 0.1f; }

  ValueEvent<float> onValueChanged_;
  Handle<RectTransform> fill_, handle_;
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
  SliderDirection direction_ = SliderDirection::LeftToRight;
};

}  // namespace orv::engine
