// SPDX-License-Identifier: MIT
// What an event handler is told about the event it receives. Positions are
// screen pixels with the origin at the bottom-left and y up (the same space
// as Camera::ScreenToWorldPoint and the world space of an overlay canvas).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"

namespace orv::engine {

class Graphic;

// Base of every event payload (selection, submit and cancel carry only this).
class BaseEventData {
 public:
  virtual ~BaseEventData() = default;
  // A handler may mark the event as dealt with; the event system does not
  // look at it yet, scripts do.
  bool used = false;
  void Use() { used = true; }
};

// One hit of a ray cast into the UI, top-most first in a result list.
struct RaycastResult {
  Handle<GameObject> gameObject;
  Graphic* graphic = nullptr;  // valid during the call that produced the result
  int sortingOrder = 0;        // of the canvas
  int depth = 0;               // draw index within the canvas; larger is in front
  glm::vec2 screenPosition{0.0f};
  bool isValid() const { return static_cast<bool>(gameObject); }
};

class PointerEventData : public BaseEventData {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };

  // -1, -2, -3 for the left, right and middle mouse button; the finger id
  // (>= 0) for a touch.
  int pointerId = -1;
  InputButton button = InputButton::Left;
  glm::vec2 position{0.0f};
  glm::vec2 pressPosition{0.0f};
  int clickCount = 0;
  double clickTime = 0.0;  // [Unit: s] unscaled real time of the last click
  bool eligibleForClick = false;

  RaycastResult pointerCurrentRaycast;  // what is under the pointer now
  RaycastResult pointerPressRaycast;    // what was under it when pressed
  Handle<GameObject> pointerPress;      // the object that took the press
  Handle<GameObject> rawPointerPress;   // the object hit by the press, handler or not
  Handle<GameObject> pointerClick;      // the object the click went to
  Handle<GameObject> pointerDrag;       // the object the drag goes to
  bool dragging = false;
};

}  // namespace orv::engine
