// SPDX-License-Identifier: MIT
// What an event handler is told about the event it receives. Positions are
// screen pixels with the origin at the bottom-left and y up (the same space
// as Camera::ScreenToWorldPoint and the world space of an overlay canvas).
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace orv::engine {

class Graphic;

// Base of every event payload (selection, submit and cancel carry only this).
class BaseEventData {
 public:
  virtual ~BaseEventData() = default;
  // A handler may mark the event as dealt with: a used key event goes no
  // further (no navigation, submit or cancel from it).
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
  glm::vec2 delta{0.0f};          // since the previous pointer event
  glm::vec2 pressPosition{0.0f};
  glm::vec2 scrollDelta{0.0f};    // wheel steps (y up: away from the user)
  int clickCount = 0;
  double clickTime = 0.0;  // [Unit: s] unscaled real time of the last click
  bool eligibleForClick = false;

  RaycastResult pointerCurrentRaycast;  // what is under the pointer now
  RaycastResult pointerPressRaycast;    // what was under it when pressed
  Handle<GameObject> pointerPress;      // the object that took the press
  Handle<GameObject> rawPointerPress;   // the object hit by the press, handler or not
  Handle<GameObject> pointerClick;      // the object the click went to
  Handle<GameObject> pointerEnter;      // the object the pointer is over (entered)
  Handle<GameObject> pointerDrag;       // the object that takes drag events
  bool dragging = false;
  bool useDragThreshold = true;         // a drag begins after moving the event system's threshold
  // Every object entered, from pointerEnter up through its parents.
  std::vector<Handle<GameObject>> hovered;
  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

// An arrow key (or a gamepad stick) on the selected object.
class AxisEventData : public BaseEventData {
 public:
  MoveDirection moveDir = MoveDirection::None;
  glm::vec2 moveVector{0.0f};
};

// A key press, typed text or an IME composition, for the selected object.
class KeyEventData : public BaseEventData {
 public:
  enum class Kind { KeyDown, TextInput, TextEditing };
  Kind kind = Kind::KeyDown;
  int key = 0;        // SDL keycode (KeyDown)
  int modifiers = 0;  // SDL KMOD_* bits (KeyDown)
  std::string text;   // UTF-8 (TextInput: what was typed; TextEditing: the composition)
  int editStart = 0;  // TextEditing: caret within the composition, in characters
};

}  // namespace orv::engine
