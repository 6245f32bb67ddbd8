// SPDX-License-Identifier: MIT
// A view onto a larger content rect that the pointer drags and the wheel
// scrolls. `content` (a child of the viewport, or of this object when no
// viewport is set) moves; the viewport's rect is the window onto it (put a
// RectMask2D on it to clip).
//
// Movement: Unrestricted lets the content go anywhere; Elastic lets it be
// pulled past its edges with growing resistance and springs it back over
// about `elasticity` seconds; Clamped stops it at the edges. After a drag
// the content keeps gliding with the drag's velocity (inertia), slowing by
// decelerationRate per second (0.135: to 13.5% after one second) and
// stopping below 1 unit per second. Gliding and springing run in LateUpdate
// on the engine clock's unscaled frame time, so the manual clock makes them
// exact. The wheel moves scrollSensitivity units per step.
//
// normalizedPosition is (0, 0) with the content at its bottom-left limit and
// (1, 1) at its top-right: a vertical list starts at 1 (its top). Scroll bars
// set as horizontalScrollbar / verticalScrollbar show the position and size
// of the view and scroll it when moved. onValueChanged gets the normalized
// position whenever the content moved.
#pragma once

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/ValueEvent.h"
#include "engine/core/Component.h"

namespace orv::engine {

class RectTransform;
class Scrollbar;

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  ORV_COMPONENT(ScrollRect)

 public:
  ScrollRect() = default;
  ScrollRect(const ScrollRect& other);
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  RectTransform* content() const { return content_.get(); }
  void setContent(RectTransform* c) { content_ = c; }
  // The window onto the content; nullptr: this object's rect.
  RectTransform* viewport() const { return viewport_.get(); }
  void setViewport(RectTransform* v) { viewport_ = v; }
  RectTransform* viewRect() const;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;         // [Unit: s]
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 30.0f;  // [Unit: local units per wheel step]
  Scrollbar* horizontalScrollbar() const { return hbar_.get(); }
  void setHorizontalScrollbar(Scrollbar* s);
  Scrollbar* verticalScrollbar() const { return vbar_.get(); }
  void setVerticalScrollbar(Scrollbar* s);

  // [Unit: local units per second]
  glm::vec2 velocity() const { return velocity_; }
  void setVelocity(glm::vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {0, 0}; }
  bool dragging() const { return dragging_; }

  glm::vec2 normalizedPosition();
  void setNormalizedPosition(glm::vec2 p);
  float horizontalNormalizedPosition();
  void setHorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
  float verticalNormalizedPosition();
  void setVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

  ValueEvent<glm::vec2>& onValueChanged() { return onValueChanged_; }

  // The content and view bounds in the view's local space (as of the last update).
  Rect contentBounds() const { return Rect::MinMax(contentMin_, contentMax_); }
  Rect viewBounds() const { return Rect::MinMax(viewMin_, viewMax_); }
  // Re-reads the bounds now (after moving or resizing the content by hand).
  void UpdateBounds();

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  glm::vec2 CalculateOffset(glm::vec2 delta) const;
  void SetContentAnchoredPosition(glm::vec2 p);
  void SetNormalized(float v, int axis);
  bool ViewLocal(glm::vec2 screen, glm::vec2& out) const;
  void UpdateScrollbars(glm::vec2 offset);
  void ListenToBars();

  Handle<RectTransform> content_, viewport_;
  Handle<Scrollbar> hbar_, vbar_;
  int hbarListener_ = 0, vbarListener_ = 0;
  ValueEvent<glm::vec2> onValueChanged_;
  glm::vec2 velocity_{0.0f};
  glm::vec2 pointerStart_{0.0f}, contentStart_{0.0f};
  glm::vec2 contentMin_{0.0f}, contentMax_{0.0f}, viewMin_{0.0f}, viewMax_{0.0f};
  glm::vec2 prevPosition_{0.0f};
  Rect prevContent_, prevView_;
  bool dragging_ = false;
  bool scrolling_ = false;
  bool updatingBars_ = false;
  bool hasPrev_ = false;
};

}  // namespace orv::engine
