// SPDX-License-Identifier: MIT
// Interfaces a component implements to receive pointer events from the
// EventSystem. The event goes to the first object, from the hit object up
// through its parents, that has a component implementing the interface, and
// there to every such component of that object.
#pragma once

#include "engine/ui/PointerEventData.h"

namespace orv::engine {

class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};

class IPointerDownHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IPointerClickHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

// Moves of a pressed pointer once it has left the press point by more than
// EventSystem::kDragThreshold; they go to the first object with a drag
// handler from the object the press hit up through its parents.
class IDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrag(PointerEventData& eventData) = 0;
};

}  // namespace orv::engine
