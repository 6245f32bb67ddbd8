// SPDX-License-Identifier: MIT
// Routes the pointer events its object receives to a list of entries, each
// an event kind and a callback: what a component needs when it wants events
// without implementing the handler interfaces itself (the role objects give
// themselves entries for pointer down, pointer up and drag).
//
// Every entry of the event's kind is called, in list order. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventInterfaces.h"

namespace orv::engine {

enum class EventTriggerType { PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5 };

class EventTrigger final : public Component,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler,
                           public IDragHandler {
  ORV_COMPONENT(EventTrigger)

 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    std::function<void(BaseEventData&)> callback;
  };
  std::vector<Entry> triggers;

  void AddEntry(EventTriggerType id, std::function<void(BaseEventData&)> callback) {
    triggers.push_back({id, std::move(callback)});
  }

  void OnPointerDown(PointerEventData& e) override { Execute(EventTriggerType::PointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { Execute(EventTriggerType::PointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { Execute(EventTriggerType::PointerClick, e); }
  void OnDrag(PointerEventData& e) override { Execute(EventTriggerType::Drag, e); }

 private:
  void Execute(EventTriggerType id, BaseEventData& e);
};

}  // namespace orv::engine
