// SPDX-License-Identifier: MIT
// Interfaces a component implements to receive events from the EventSystem.
// A pointer event goes to the first object, from the hit object up through
// its parents, that has a component implementing the interface, and there to
// every such component of that object. Selection, move, submit, cancel and
// keyboard events go to the selected object.
#pragma once

#include "engine/ui/PointerEventData.h"

namespace orv::engine {

class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};

#define ORV_EVENT_INTERFACE(Name, Method, DataType)        \
  class Name : public virtual IEventSystemHandler {        \
   public:                                                 \
    virtual void Method(DataType& eventData) = 0;          \
  };

ORV_EVENT_INTERFACE(IPointerEnterHandler, OnPointerEnter, PointerEventData)
ORV_EVENT_INTERFACE(IPointerExitHandler, OnPointerExit, PointerEventData)
ORV_EVENT_INTERFACE(IPointerDownHandler, OnPointerDown, PointerEventData)
ORV_EVENT_INTERFACE(IPointerUpHandler, OnPointerUp, PointerEventData)
ORV_EVENT_INTERFACE(IPointerClickHandler, OnPointerClick, PointerEventData)
// Told at the press, before any drag starts (a scroll view stops gliding).
ORV_EVENT_INTERFACE(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
ORV_EVENT_INTERFACE(IBeginDragHandler, OnBeginDrag, PointerEventData)
ORV_EVENT_INTERFACE(IDragHandler, OnDrag, PointerEventData)
ORV_EVENT_INTERFACE(IEndDragHandler, OnEndDrag, PointerEventData)
// On the object under the pointer where a drag ends.
ORV_EVENT_INTERFACE(IDropHandler, OnDrop, PointerEventData)
ORV_EVENT_INTERFACE(IScrollHandler, OnScroll, PointerEventData)
ORV_EVENT_INTERFACE(ISelectHandler, OnSelect, BaseEventData)
ORV_EVENT_INTERFACE(IDeselectHandler, OnDeselect, BaseEventData)
// Arrow keys on the selected object (navigation).
ORV_EVENT_INTERFACE(IMoveHandler, OnMove, AxisEventData)
// Return / keypad Enter on the selected object.
ORV_EVENT_INTERFACE(ISubmitHandler, OnSubmit, BaseEventData)
// Escape on the selected object.
ORV_EVENT_INTERFACE(ICancelHandler, OnCancel, BaseEventData)
// Every frame on the selected object (an input field's caret blinks).
ORV_EVENT_INTERFACE(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
// Keys, typed text and IME composition, on the selected object before
// navigation sees them; a handler that Use()s the event keeps it.
ORV_EVENT_INTERFACE(IKeyboardHandler, OnKeyboard, KeyEventData)

#undef ORV_EVENT_INTERFACE

}  // namespace orv::engine
