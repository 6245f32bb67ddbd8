// SPDX-License-Identifier: MIT
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

// Turns pointer and arrow-key input into a value in 0..1 and shows it by moving the anchors of a
// handle inside its parent, the track. Value changes go through Set, which limits and snaps the
// number, redraws the handle and then tells listeners. Pointer positions are converted by
// TrackFraction, which undoes the mapping made by UpdateVisuals, so the two must change together.
// A press must be handled before the drag that follows, because it records whether the pointer was
// on the handle. Copies take the settings and the value but start without listeners or drag state.
Scrollbar::Scrollbar(const Scrollbar& other)
    : Selectable(other), handle_(other.handle_), value_(other.value_), size_(other.size_), steps_(other.steps_),
      direction_(other.direction_) {}

void Scrollbar::Set(float v, bool notify) {
  // The finite test comes first because clamp would let a NaN through; NaN and both infinities
  // become 0.
  v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  // N steps leave N - 1 gaps: with 5 steps, 0.3 * 4 = 1.2 rounds to 1, giving 0.25.
  if (steps_ > 1) v = std::round(v * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
  // An unchanged value stops here, so a listener that writes the same value back causes no second
  // event.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged_.Invoke(value_);
}

void Scrollbar::setSize(float s) {
  s = std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : 1.0f;
  if (s == size_) return;
  size_ = s;
  UpdateVisuals();
}
void Scrollbar::setNumberOfSteps(int n) {
  steps_ = std::max(0, n);
  // Snaps the present value to the new step count, and notifies if that moves it.
  Set(value_, true);
  UpdateVisuals();
}
void Scrollbar::setDirection(ScrollbarDirection d) {
  direction_ = d;
  UpdateVisuals();
}
void Scrollbar::setHandleRect(RectTransform* r) {
  handle_ = r;
  UpdateVisuals();
}

// Places the handle with anchors alone, on the scroll axis only. With value 0.5 and size 0.2 it
// spans 0.4 to 0.6, so at value 1 it ends exactly at the track's end.
void Scrollbar::UpdateVisuals() {
  RectTransform* h = handle_.get();
  if (!h) return;
  const int a = axis();
  float v = reversed() ? 1.0f - value_ : value_;
  glm::vec2 amin = h->anchorMin(), amax = h->anchorMax();
  amin[a] = v * (1.0f - size_);
  amax[a] = amin[a] + size_;
  h->setAnchors(amin, amax);
}

// Returns false and leaves t unwritten when there is no track or no free room, so callers must
// test the result. On a track from -50 to 50 with size 0.2, the room is 80; a pointer at local 0
// gives a start of 50 - 10 = 40, so t is 0.5.
bool Scrollbar::TrackFraction(glm::vec2 screen, float& t, float offsetUnits) const {
  RectTransform* h = handle_.get();
  auto* track = h ? dynamic_cast<RectTransform*>(h->parent()) : nullptr;
  if (!track) return false;
  const glm::vec4 local = track->worldToLocalMatrix() * glm::vec4(screen, 0.0f, 1.0f);
  const Rect r = track->rect();
  const int a = axis();
  const float room = r.size()[a] * (1.0f - size_);
  if (room <= 0) return false;
  // Where the handle's start would be with its centre (less the grab offset) at the pointer.
  const float start = glm::vec2(local)[a] - offsetUnits - r.min()[a] - r.size()[a] * size_ * 0.5f;
  t = std::clamp(start / room, 0.0f, 1.0f);
  if (reversed()) t = 1.0f - t;
  return true;
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
  RectTransform* h = handle_.get();
  // Kept for OnBeginDrag, which corrects for the grab point only when the press landed on the
  // handle.
  onHandle_ = h && h->ContainsWorldPoint(e.position);
  if (onHandle_ || !h) return;
  // Beside the handle: a page towards the pointer.
  float t;
  if (!TrackFraction(e.position, t)) return;
  const float page = size_ > 0 && size_ < 1 ? size_ : 0.1f;
  // Stops at the pointer if it is less than a page away: from 0.3 with page 0.2, t = 0.9 gives
  // 0.5, while t = 0.4 gives 0.4.
  setValue(t > value_ ? std::min(t, value_ + page) : std::max(t, value_ - page));
}

void Scrollbar::OnBeginDrag(PointerEventData& e) {
  grabOffset_ = 0;
  RectTransform* h = handle_.get();
  auto* track = h ? dynamic_cast<RectTransform*>(h->parent()) : nullptr;
  if (!track || !onHandle_) return;
  // Uses the press position, not the current one, so movement before the drag began is not lost.
  // Both points are taken into track space, the units TrackFraction subtracts in.
  const glm::vec4 p = track->worldToLocalMatrix() * glm::vec4(e.pressPosition, 0.0f, 1.0f);
  const Rect hr = h->GetWorldRect();
  const glm::vec4 c = track->worldToLocalMatrix() * glm::vec4(hr.center(), 0.0f, 1.0f);
  grabOffset_ = glm::vec2(p)[axis()] - glm::vec2(c)[axis()];
}

void Scrollbar::OnDrag(PointerEventData& e) {
  if (!IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
  float t;
  if (TrackFraction(e.position, t, grabOffset_)) setValue(t);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Scrollbar::OnMove(AxisEventData& e) {
  const bool horizontal = axis() == 0;
  float sign = 0;
  if (horizontal && e.moveDir == MoveDirection::Left) sign = -1;
  if (horizontal && e.moveDir == MoveDirection::Right) sign = 1;
  if (!horizontal && e.moveDir == MoveDirection::Down) sign = -1;
  if (!horizontal && e.moveDir == MoveDirection::Up) sign = 1;
  if (sign == 0 || !IsInteractable()) {
    // Moves across the bar's axis, or on a disabled bar, go to the base class, which looks for a
    // neighbour to focus.
    Selectable::OnMove(e);
    return;
  }
  if (reversed()) sign = -sign;
  // Moves one snap position, or a tenth without steps; Set clamps the result. The event is used
  // even at either end, so arrows along the axis do not move focus away.
  setValue(value_ + sign * (steps_ > 1 ? 1.0f / static_cast<float>(steps_ - 1) : 0.1f));
  e.Use();
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  // Copying sets the fields without touching the anchors, so the handle is brought in line here.
  UpdateVisuals();
}

ORV_TYPE(Scrollbar, Selectable) {
  type.Enum<ScrollbarDirection>("ScrollbarDirection", {{"LeftToRight", ScrollbarDirection::LeftToRight},
                                                       {"RightToLeft", ScrollbarDirection::RightToLeft},
                                                       {"BottomToTop", ScrollbarDirection::BottomToTop},
                                                       {"TopToBottom", ScrollbarDirection::TopToBottom}})
      .Field("handleRect", &Scrollbar::handleRect, &Scrollbar::setHandleRect)
      .Doc("The handle, sized and placed along its parent (the track).")
      .Field("direction", &Scrollbar::direction, &Scrollbar::setDirection)
      .Doc("Which way the value grows.")
      .Field("size", &Scrollbar::size, &Scrollbar::setSize)
      .Doc("The handle's length as a fraction of the track, 0..1.")
      .Field("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::setNumberOfSteps)
      .Doc("Positions the value snaps to (0 or 1: none).")
      .Field("value", &Scrollbar::value, &Scrollbar::setValue)
      .Doc("The scroll position, 0..1.");
}

}  // namespace orv::engine
