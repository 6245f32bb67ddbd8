// SPDX-License-Identifier: MIT
// A scroll position (value 0..1) shown by a handle whose length is `size`
// (0..1) of the track: handleRect's anchors are set from both. Dragging the
// handle moves the value with the pointer; pressing the track beside the
// handle pages towards the pointer by one handle length. numberOfSteps > 1
// snaps the value to that many positions. A scroll view drives its bars and
// listens to them.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/ValueEvent.h"

namespace orv::engine {

enum class ScrollbarDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Scrollbar : public Selectable, public IBeginDragHandler, public IDragHandler, public IInitializePotentialDragHandler {
  ORV_COMPONENT(Scrollbar)

 public:
  Scrollbar() = default;
  Scrollbar(const Scrollbar& other);
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  float value() const { return value_; }
  void setValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float size() const { return size_; }
  void setSize(float s);
  int numberOfSteps() const { return steps_; }
  void setNumberOfSteps(int n);
  ScrollbarDirection direction() const { return direction_; }
  void setDirection(ScrollbarDirection d);
  RectTransform* handleRect() const { return handle_.get(); }
  void setHandleRect(RectTransform* r);

  ValueEvent<float>& onValueChanged() { return onValueChanged_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnMove(AxisEventData& eventData) override;
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  // Local position of a screen point along the track, 0..1 of the free room.
  bool TrackFraction(glm::vec2 screen, float& t, float offsetUnits = 0) const;
  int axis() const { return direction_ == ScrollbarDirection::LeftToRight || direction_ == ScrollbarDirection::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction_ == ScrollbarDirection::RightToLeft || direction_ == ScrollbarDirection::TopToBottom; }

  ValueEvent<float> onValueChanged_;
  Handle<RectTransform> handle_;
  float value_ = 0, size_ = 0.2f;
  int steps_ = 0;
  ScrollbarDirection direction_ = ScrollbarDirection::LeftToRight;
  float grabOffset_ = 0;  // [Unit: track units] pointer to handle centre at drag start
  bool onHandle_ = false;
};

}  // namespace orv::engine
