// SPDX-License-Identifier: MIT
#include "client/map/RoomManager.h"

#include "engine/core/Log.h"
#include "luabind/Value.h"

namespace orv {

// Keeps four script hooks and offers each pointer event to the matching one; Entry installs the
// set, Leave empties it, and an empty hook is skipped.
void RoomManager::Entry(lua::Callback onMouseDown, lua::Callback onMouseDrag, lua::Callback onMouseUp,
                        lua::Callback onMouseClick) {
  mOnMouseDown = std::move(onMouseDown);
  mOnMouseDrag = std::move(onMouseDrag);
  mOnMouseUp = std::move(onMouseUp);
  mOnMouseClick = std::move(onMouseClick);
}

void RoomManager::Leave() {
  mOnMouseDown = {};
  mOnMouseDrag = {};
  mOnMouseUp = {};
  mOnMouseClick = {};
}

bool RoomManager::OnMouseEvent(PointerEvent e) {
  switch (e) {
    case PointerEvent::Down:
      if (mOnMouseDown) mOnMouseDown.Invoke();
      return false;
    case PointerEvent::Drag:
      if (mOnMouseDrag) mOnMouseDrag.Invoke();
      return false;
    case PointerEvent::Up:
      if (mOnMouseUp) mOnMouseUp.Invoke();
      return false;
    case PointerEvent::Click: {
      if (!mOnMouseClick) return false;
      const auto results = mOnMouseClick.InvokeResults();
      // A call without results, or whose first result reads as false, leaves the click to the map.
      return results && !results->empty() && results->front().asBool();
    }
  }
  // Reached when the int32_t overload casts a number outside 0 to 3.
  return false;
}

}  // namespace orv
