// SPDX-License-Identifier: MIT
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace orv::engine {

namespace {

// A critically damped spring towards `target` that arrives in about
// `smoothTime` seconds; `velocity` carries over between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // Keeps omega finite for a smooth time of zero or less.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates e^-x and stays between 0 and 1 for any positive step, so a long frame cannot make
  // the spring blow up. A smooth time of 0.1 and dt of 0.02 give x = 0.4 and a factor of about
  // 0.67.
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // Never past the target.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    // out equals the target here, so this sets the velocity to zero. It divides by dt, so callers
    // must pass a dt above zero; LateUpdate checks that.
    velocity = (out - target) / dt;
  }
  return out;
}

// How far the content goes when pulled `overStretching` past its edge: less
// and less, never more than the view's size.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // A pull of 100 in a view of 200 gives (1 - 1 / 1.275) * 200, about 43. The size is worked out
  // from the absolute value and the direction is put back at the end.
  return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
         (overStretching < 0 ? -1.0f : 1.0f);
}

}  // namespace

// Copies the settings and the references, but not the listener ids, the motion or the drag state.
// With its ids at 0, a copy registers its own listeners once enabled.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Component(other), horizontal(other.horizontal), vertical(other.vertical), movementType(other.movementType),
      elasticity(other.elasticity), inertia(other.inertia), decelerationRate(other.decelerationRate),
      scrollSensitivity(other.scrollSensitivity), content_(other.content_), viewport_(other.viewport_),
      hbar_(other.hbar_), vbar_(other.vbar_) {}

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport_.get()) return v;
  return dynamic_cast<RectTransform*>(transform());
}

void ScrollRect::ListenToBars() {
  // An id of 0 means not registered, so calling this again does not add a second listener to a
  // bar.
  if (Scrollbar* h = hbar_.get(); h && !hbarListener_)
    hbarListener_ = h->onValueChanged().AddListener([this](float v) {
      // Ignores changes that UpdateScrollbars itself makes to the bar; otherwise showing a
      // position would scroll the content again.
      if (!updatingBars_) SetNormalized(v, 0);
    });
  if (Scrollbar* v = vbar_.get(); v && !vbarListener_)
    vbarListener_ = v->onValueChanged().AddListener([this](float x) {
      if (!updatingBars_) SetNormalized(x, 1);
    });
}

void ScrollRect::setHorizontalScrollbar(Scrollbar* s) {
  // The listener captures this view, so it must come off the old bar before the reference to that
  // bar is replaced.
  if (Scrollbar* old = hbar_.get()) old->onValueChanged().RemoveListener(hbarListener_);
  hbarListener_ = 0;
  hbar_ = s;
  // A disabled view waits for OnEnable to register.
  if (isActiveAndEnabled()) ListenToBars();
}

void ScrollRect::setVerticalScrollbar(Scrollbar* s) {
  if (Scrollbar* old = vbar_.get()) old->onValueChanged().RemoveListener(vbarListener_);
  vbarListener_ = 0;
  vbar_ = s;
  if (isActiveAndEnabled()) ListenToBars();
}

void ScrollRect::OnEnable() {
  ListenToBars();
  // Makes the next LateUpdate refresh the bars and invoke onValueChanged even if nothing has
  // moved.
  hasPrev_ = false;
}

void ScrollRect::OnDisable() {
  if (Scrollbar* h = hbar_.get()) h->onValueChanged().RemoveListener(hbarListener_);
  if (Scrollbar* v = vbar_.get()) v->onValueChanged().RemoveListener(vbarListener_);
  hbarListener_ = vbarListener_ = 0;
  // A drag cut short by disabling must not go on when the view is enabled again.
  dragging_ = scrolling_ = false;
  velocity_ = {0, 0};
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = viewRect();
  RectTransform* c = content_.get();
  if (!view) return;
  const Rect vr = view->rect();
  viewMin_ = vr.min();
  viewMax_ = vr.max();
  if (!c) {
    // Without content the bounds equal the view, so no offset arises and nothing counts as hidden.
    contentMin_ = viewMin_;
    contentMax_ = viewMax_;
    return;
  }
  // Both rects are compared in the view's local space, so the content's corners go from its own
  // space through world space into the view's.
  const glm::mat4 toView = view->worldToLocalMatrix();
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const glm::vec3& w : c->GetWorldCorners()) {
    const glm::vec2 p(toView * glm::vec4(w, 1.0f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Content smaller than the view counts as view-sized, placed by its pivot.
  glm::vec2 size = hi - lo, centre = (lo + hi) * 0.5f;
  const glm::vec2 excess = vr.size() - size;
  const glm::vec2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a)
    if (excess[a] > 0) {
      // Keeps the content's pivot point fixed while it is padded to the view's size. For a view
      // 100 high and content 40 high with pivot 1, the centre drops by 30 and the top edge stays
      // put.
      centre[a] -= excess[a] * (pivot[a] - 0.5f);
      size[a] = vr.size()[a];
    }
  contentMin_ = centre - size * 0.5f;
  contentMax_ = centre + size * 0.5f;
}

glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
  glm::vec2 offset(0.0f);
  // The offset is the shift that brings the content, once moved by delta, back to its limits; zero
  // means it is within them or may go anywhere.
  if (movementType == MovementType::Unrestricted) return offset;
  const glm::vec2 lo = contentMin_ + delta, hi = contentMax_ + delta;
  if (horizontal) {
    // A negative minOffset is a gap at the left, a positive maxOffset one at the right. Content
    // from 0 to 300 in a view from 0 to 100, moved by 20, leaves a gap of 20 at the left, so the
    // offset is -20. The 0.001 margin ignores rounding noise.
    const float maxOffset = viewMax_.x - hi.x, minOffset = viewMin_.x - lo.x;
    if (minOffset < -0.001f)
      offset.x = minOffset;
    else if (maxOffset > 0.001f)
      offset.x = maxOffset;
  }
  if (vertical) {
    // A list shorter than the view sticks to its top.
    const float maxOffset = viewMax_.y - hi.y, minOffset = viewMin_.y - lo.y;
    if (maxOffset > 0.001f)
      offset.y = maxOffset;
    else if (minOffset < -0.001f)
      offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 p) {
  RectTransform* c = content_.get();
  if (!c) return;
  const glm::vec2 cur = c->anchoredPosition();
  // An axis that does not scroll keeps its current position, whatever the caller worked out for
  // it.
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p == cur) return;
  c->setAnchoredPosition(p);
  // The callers go on to use the bounds, which must match the moved content.
  UpdateBounds();
}

bool ScrollRect::ViewLocal(glm::vec2 screen, glm::vec2& out) const {
  RectTransform* view = viewRect();
  if (!view) return false;
  // Screen pixels are taken as world coordinates at z = 0.
  out = glm::vec2(view->worldToLocalMatrix() * glm::vec4(screen, 0.0f, 1.0f));
  return true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  // Ends a glide before any drag has begun.
  velocity_ = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content_.get()) return;
  UpdateBounds();
  if (!ViewLocal(e.position, pointerStart_)) return;
  // OnDrag works from these two starting points instead of adding up steps, so the resistance at
  // an edge does not build up from one event to the next.
  contentStart_ = content_->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != PointerEventData::InputButton::Left || !content_.get()) return;
  glm::vec2 local;
  if (!ViewLocal(e.position, local)) return;
  UpdateBounds();
  glm::vec2 position = contentStart_ + (local - pointerStart_);
  // The bounds describe the content where it is now, so the delta must be measured from the
  // current position and not from the start of the drag.
  const glm::vec2 offset = CalculateOffset(position - content_->anchoredPosition());
  position += offset;
  if (movementType == MovementType::Elastic) {
    // The position now sits exactly at the edge, and part of the pull is given back. 100 units
    // past the edge of a view of 200 become about 43. Clamped movement stays at the edge, and
    // Unrestricted has no offset.
    const glm::vec2 viewSize = viewMax_ - viewMin_;
    if (offset.x != 0) position.x -= RubberDelta(offset.x, viewSize.x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, viewSize.y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  // The velocity is left alone, so LateUpdate can let the content glide on.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content_.get()) return;
  UpdateBounds();
  glm::vec2 delta = e.scrollDelta;
  delta.y *= -1;  // the wheel turned away from the user shows what is above
  if (vertical && !horizontal) {
    // With one scrolling axis, the stronger wheel direction drives it, so a sideways wheel can
    // move a vertical list too.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  glm::vec2 position = content_->anchoredPosition() + delta * scrollSensitivity;
  // Elastic content may pass its edge here; LateUpdate springs it back.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content_->anchoredPosition());
  SetContentAnchoredPosition(position);
  // Read by the next LateUpdate, which then springs back more slowly.
  scrolling_ = true;
  e.Use();
}

// Moves the content when no drag holds it, measures the velocity while one does, and then reports
// any change to the bars and listeners.
void ScrollRect::LateUpdate() {
  RectTransform* c = content_.get();
  if (!c) return;
  // Pending layout work can resize the content, so it has to finish before the bounds are read.
  CanvasUpdateRegistry::PerformLayoutUpdate();
  UpdateBounds();
  const float dt = static_cast<float>(Time::unscaledDeltaTime());
  glm::vec2 offset = CalculateOffset({0, 0});
  // During a drag the pointer decides the position. The check on dt also protects the division in
  // SmoothDamp.
  if (!dragging_ && dt > 0 && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
    glm::vec2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      if (movementType == MovementType::Elastic && offset[a] != 0) {
        float speed = velocity_[a];
        const float smooth = scrolling_ ? elasticity * 3.0f : elasticity;
        // The current position plus its offset is the edge the spring heads for. It starts with
        // the velocity left from the drag or glide, so the motion does not jump.
        position[a] = SmoothDamp(position[a], position[a] + offset[a], speed, smooth, dt);
        if (std::fabs(speed) < 1) speed = 0;
        velocity_[a] = speed;
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown independent of the frame rate: at 0.135, two
        // frames of half a second each keep about 0.367, together 0.135.
        velocity_[a] *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity_[a]) < 1) velocity_[a] = 0;
        position[a] += velocity_[a] * dt;
      } else {
        velocity_[a] = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      // A glide step can overshoot an edge, so the position is corrected before it is applied.
      offset = CalculateOffset(position - c->anchoredPosition());
      position += offset;
    }
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    const glm::vec2 v = (c->anchoredPosition() - prevPosition_) / dt;
    // Blends in the measured speed to smooth uneven pointer events: a 0.02 s frame counts for a
    // fifth, and frames of 0.1 s or more replace the old value. Holding still before letting go
    // therefore lets the speed fade.
    velocity_ = glm::mix(velocity_, v, std::min(1.0f, dt * 10.0f));
  }
  const Rect cb = contentBounds(), vb = viewBounds();
  // Comparing the bounds as well as the position also catches a resized view or content, which
  // changes the bars without a move.
  if (!hasPrev_ || cb != prevContent_ || vb != prevView_ || c->anchoredPosition() != prevPosition_) {
    UpdateScrollbars(offset);
    onValueChanged_.Invoke(normalizedPosition());
    prevContent_ = cb;
    prevView_ = vb;
    prevPosition_ = c->anchoredPosition();
    hasPrev_ = true;
  }
  scrolling_ = false;
}

void ScrollRect::UpdateScrollbars(glm::vec2 offset) {
  // Must stay set while the bars are written, as the bar listeners check it.
  updatingBars_ = true;
  const glm::vec2 cs = contentMax_ - contentMin_, vs = viewMax_ - viewMin_;
  if (Scrollbar* h = hbar_.get()) {
    // The handle shows the visible share: a view of 100 on content of 400 gives 0.25, and 20 units
    // of overstretch shrink it to 0.2. Content without width gives a full bar.
    h->setSize(cs.x > 0 ? std::clamp((vs.x - std::fabs(offset.x)) / cs.x, 0.0f, 1.0f) : 1.0f);
    h->SetValueWithoutNotify(horizontalNormalizedPosition());
  }
  if (Scrollbar* v = vbar_.get()) {
    v->setSize(cs.y > 0 ? std::clamp((vs.y - std::fabs(offset.y)) / cs.y, 0.0f, 1.0f) : 1.0f);
    v->SetValueWithoutNotify(verticalNormalizedPosition());
  }
  updatingBars_ = false;
}

float ScrollRect::horizontalNormalizedPosition() {
  UpdateBounds();
  const float hidden = (contentMax_.x - contentMin_.x) - (viewMax_.x - viewMin_.x);
  // With nothing hidden there is no range to divide by, so the answer is one of the two ends.
  if (hidden <= 0) return viewMin_.x > contentMin_.x ? 1.0f : 0.0f;
  // For a view from 0 to 100 and content from -150 to 250, 300 units are hidden and 150 of them
  // lie to the left, which gives 0.5.
  return (viewMin_.x - contentMin_.x) / hidden;
}

float ScrollRect::verticalNormalizedPosition() {
  UpdateBounds();
  const float hidden = (contentMax_.y - contentMin_.y) - (viewMax_.y - viewMin_.y);
  if (hidden <= 0) return viewMin_.y > contentMin_.y ? 1.0f : 0.0f;
  // The hidden part below the view counts, so 1 means that the content's top is level with the
  // view's top.
  return (viewMin_.y - contentMin_.y) / hidden;
}

glm::vec2 ScrollRect::normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }

void ScrollRect::setNormalizedPosition(glm::vec2 p) {
  SetNormalized(p.x, 0);
  SetNormalized(p.y, 1);
}

void ScrollRect::SetNormalized(float v, int axis) {
  RectTransform* c = content_.get();
  // A NaN or infinite value would otherwise end up in the content's position.
  if (!c || !std::isfinite(v)) return;
  CanvasUpdateRegistry::PerformLayoutUpdate();
  UpdateBounds();
  const float hidden = (contentMax_[axis] - contentMin_[axis]) - (viewMax_[axis] - viewMin_[axis]);
  // Reverses the normalized position: with 300 units hidden, 0.5 puts the content's lower edge 150
  // below the view's. Values outside 0 to 1 are not clamped here.
  const float wantedMin = viewMin_[axis] - v * hidden;
  // View-local units are the content's parent units when the content sits directly in the view.
  glm::vec2 p = c->anchoredPosition();
  p[axis] += wantedMin - contentMin_[axis];
  if (std::fabs(c->anchoredPosition()[axis] - p[axis]) > 0.01f) {
    // Sets the position directly, so this also works on an axis whose scrolling is switched off.
    c->setAnchoredPosition(p);
    UpdateBounds();
    // An old glide would otherwise carry the content away from the position just set.
    velocity_[axis] = 0;
  }
}

ORV_TYPE(ScrollRect, Component) {
  // The bars are registered through their setters, so assigning one also moves the listener; the
  // plain settings are bound straight to their members.
  type.Enum<MovementType>("MovementType", {{"Unrestricted", MovementType::Unrestricted},
                                           {"Elastic", MovementType::Elastic},
                                           {"Clamped", MovementType::Clamped}})
      .Field("content", &ScrollRect::content, &ScrollRect::setContent)
      .Doc("The rect that scrolls.")
      .Field("viewport", &ScrollRect::viewport, &ScrollRect::setViewport)
      .Doc("The window onto the content (none: this object's rect).")
      .Field("horizontal", &ScrollRect::horizontal)
      .Doc("Scrolls sideways.")
      .Field("vertical", &ScrollRect::vertical)
      .Doc("Scrolls up and down.")
      .Field("movementType", &ScrollRect::movementType)
      .Doc("Unrestricted, Elastic or Clamped at the content's edges.")
      .Field("elasticity", &ScrollRect::elasticity)
      .Doc("Seconds an elastic view takes to spring back.")
      .Field("inertia", &ScrollRect::inertia)
      .Doc("Keeps gliding after a drag.")
      .Field("decelerationRate", &ScrollRect::decelerationRate)
      .Doc("Share of the gliding speed kept after one second.")
      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
      .Doc("Units moved per wheel step.")
      .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar, &ScrollRect::setHorizontalScrollbar)
      .Doc("The bar that shows and sets the sideways position.")
      .Field("verticalScrollbar", &ScrollRect::verticalScrollbar, &ScrollRect::setVerticalScrollbar)
      .Doc("The bar that shows and sets the vertical position.");
}

}  // namespace orv::engine
