// SPDX-License-Identifier: MIT
// The per-widget event hub that buttons and touch areas carry: it receives
// the engine's pointer events and calls every listener registered for the
// event kind, in registration order.
//
// Kinds follow the engine's event-trigger numbering (EventTriggerType);
// scripts pass the numbers. Registering the same action twice for a kind
// keeps one: actions are the same when they carry the same identity (the
// script binding passes the script function's), or, without one, when they
// are the same plain function. An exception from a listener is logged and
// the next listener still runs.
//
// This is the hub's core; press feedback, the click sound, passing events to
// the widget underneath and the drag, selection and editing events follow
// with the rest of the window controller.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventInterfaces.h"

namespace orv {

enum class EventTriggerType {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  Scroll = 7,
  UpdateSelected = 8,
  Select = 9,
  Deselect = 10,
  Move = 11,
  InitializePotentialDrag = 12,
  BeginDrag = 13,
  EndDrag = 14,
  Submit = 15,
  Cancel = 16,
};

class UIEvent : public engine::Component,
                public engine::IPointerDownHandler,
                public engine::IPointerUpHandler,
                public engine::IPointerClickHandler {
  ORV_COMPONENT(UIEvent)

 public:
  using Action = std::function<void(UIEvent&)>;

  struct Listener {
    Action listener;
    // What makes two registrations the same action; nullptr when unknown.
    const void* identity = nullptr;
    bool isPassing = false;  // always false
  };

  UIEvent() = default;
  // A copy starts with no listeners: they are registered at run time.
  UIEvent(const UIEvent& other) : engine::Component(other) {}

  // Registers `action` for kind `triggerType` unless the same action is
  // already registered for it. `identity` names the action (see above).
  void SetListener(int triggerType, Action action, const void* identity = nullptr);
  void SetListener(EventTriggerType triggerType, Action action, const void* identity = nullptr) {
    SetListener(static_cast<int>(triggerType), std::move(action), identity);
  }
  // Empties every kind's list.
  void ClearListener();
  // Calls the listeners of one kind (CallEventDelegate).
  void CallEventDelegate(int kind);
  int listenerCount(int kind) const;

  // The event being delivered (a copy, kept after the delivery).
  std::shared_ptr<engine::BaseEventData> eventData;
  std::map<int, std::vector<Listener>> listenerDictionary;

  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  void OnPointerClick(engine::PointerEventData& data) override;
};

}  // namespace orv
