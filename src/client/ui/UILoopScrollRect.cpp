// SPDX-License-Identifier: MIT
#include "client/ui/UILoopScrollRect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace orv {

using engine::LoopVerticalScrollRect;

// Records resets and refreshes as flags and carries them out in LateUpdate, so repeated requests
// before it collapse into one. A forced reset refills from cell 0 there, while an unforced one
// only sets waitRefresh, which the next value change during scrolling turns into RefreshCells.
// Initialize has to run first, as it hooks up the listener that drives this last step and the top
// and bottom callbacks.
LoopVerticalScrollRect* UILoopScrollRect::list() const {
  return gameObject() ? gameObject()->GetComponent<LoopVerticalScrollRect>() : nullptr;
}

bool UILoopScrollRect::StartTest() const {
  LoopVerticalScrollRect* l = list();
  return l && l->normalizedPosition() < Deviation;
}

// With Deviation 0.01, a position of 0.995 gives 1.005 and passes, while 0.98 gives 0.99 and
// fails.
bool UILoopScrollRect::EndTest() const {
  LoopVerticalScrollRect* l = list();
  return l && std::fabs(l->normalizedPosition() + Deviation) >= 1.0f;
}

bool UILoopScrollRect::ToppingTest() const { return reverse_ ? EndTest() : StartTest(); }
bool UILoopScrollRect::BottomTest() const { return reverse_ ? StartTest() : EndTest(); }

void UILoopScrollRect::Initialize(bool reverseDirection, ItemChange itemChange, Notify topping, Notify bottom) {
  onItemChange = std::move(itemChange);
  onTopping = std::move(topping);
  onBottom = std::move(bottom);
  reverse_ = reverseDirection;
  LoopVerticalScrollRect* l = list();
  if (!l) {
    engine::Log::Error("UILoopScrollRect: no loop list on " + gameObject()->name());
    return;
  }
  l->setReverseDirection(reverseDirection);
  // Without this a second Initialize would leave the earlier listener attached and report each
  // change twice.
  if (LoopVerticalScrollRect* old = listened_.get()) old->onValueChanged().RemoveListener(listener_);
  listener_ = l->onValueChanged().AddListener([this](glm::vec2) { OnValueChanged(); });
  listened_ = l;
}

void UILoopScrollRect::Reset(int totalCount, bool forceIt) {
  LoopVerticalScrollRect* l = list();
  if (!l) return;
  reset = true;
  // Decided now, against the position before the count changes; a later Reset in the same frame
  // overwrites it.
  force = forceIt || !l->isScrolling() || ToppingTest();
  l->setTotalCount(totalCount);
}

void UILoopScrollRect::Refresh() { refresh = true; }

void UILoopScrollRect::LateUpdate() {
  LoopVerticalScrollRect* l = list();
  if (!l) return;
  if (refresh) {
    refresh = false;
    l->RefreshCells();
  }
  if (!reset) return;
  reset = false;
  if (force) {
    l->RefillCells(0);
    if (onTopping) onTopping();
    // OnValueChanged ignores a list that is not scrolling, so the bottom is reported here for one.
    if (onBottom && (!l->isScrolling() || BottomTest())) onBottom();
  } else {
    waitRefresh = true;
  }
}

void UILoopScrollRect::OnValueChanged() {
  LoopVerticalScrollRect* l = list();
  if (!l || !l->isScrolling()) return;
  if (waitRefresh) {
    waitRefresh = false;
    l->RefreshCells();
  }
  // Nothing remembers an earlier report, so the callbacks repeat on each change while the position
  // stays within the margin.
  if (onTopping && ToppingTest()) onTopping();
  if (onBottom && BottomTest()) onBottom();
}

void UILoopScrollRect::OnDestroy() {
  // The listener captures this, so it must not outlive the component.
  if (LoopVerticalScrollRect* l = listened_.get()) l->onValueChanged().RemoveListener(listener_);
  listened_ = nullptr;
}

ORV_TYPE(UILoopScrollRect, engine::Component) {
  type.Field("reset", &UILoopScrollRect::reset)
      .Doc("A reset is pending.")
      .Field("force", &UILoopScrollRect::force)
      .Doc("The pending reset starts the list over at once.")
      .Field("refresh", &UILoopScrollRect::refresh)
      .Doc("A refresh of the cells in view is pending.")
      .Field("waitRefresh", &UILoopScrollRect::waitRefresh)
      .Doc("The cells in view are refilled at the next scroll.");
}


}  // namespace orv
