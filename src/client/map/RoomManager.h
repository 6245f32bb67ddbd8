// SPDX-License-Identifier: MIT
// The room maps' pointer hooks: four script functions that see every map
// pointer event before the map manager handles it. Down, drag and up only
// notify; a click hook answers whether the room consumed the click (then no
// click to move happens).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "luabind/Callback.h"

namespace orv {

class RoomManager final : public engine::Component {
  ORV_COMPONENT(RoomManager)

 public:
  enum class PointerEvent : int32_t { Down = 0, Drag = 1, Up = 2, Click = 3 };

  void Entry(lua::Callback onMouseDown, lua::Callback onMouseDrag, lua::Callback onMouseUp,
             lua::Callback onMouseClick);
  void Leave();
  // True only for a click the click hook reports as handled.
  bool OnMouseEvent(PointerEvent e);
  bool OnMouseEvent(int32_t e) { return OnMouseEvent(static_cast<PointerEvent>(e)); }

  // [Unit: map pixels] Block cell side, for the scripts (set by the map).
  int32_t ObstacleSideLength = 0;
  lua::Callback mOnMouseDown, mOnMouseDrag, mOnMouseUp, mOnMouseClick;
};

}  // namespace orv
