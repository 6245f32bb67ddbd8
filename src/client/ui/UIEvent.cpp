// SPDX-License-Identifier: MIT
#include "client/ui/UIEvent.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace orv {

using engine::Log;

void UIEvent::SetListener(int triggerType, Action action, const void* identity) {
  if (!action) return;
  if (!identity) {
    // A plain function is its own identity; lambdas and bound objects have none.
    if (auto* fn = action.target<void (*)(UIEvent&)>()) identity = reinterpret_cast<const void*>(*fn);
  }
  auto& list = listenerDictionary[triggerType];
  if (identity)
    for (const auto& l : list)
      if (l.identity == identity) return;
  list.push_back(Listener{std::move(action), identity, false});
}

void UIEvent::ClearListener() {
  for (auto& [kind, list] : listenerDictionary) list.clear();
}

int UIEvent::listenerCount(int kind) const {
  auto it = listenerDictionary.find(kind);
  return it == listenerDictionary.end() ? 0 : static_cast<int>(it->second.size());
}

void UIEvent::CallEventDelegate(int kind) {
  auto it = listenerDictionary.find(kind);
  if (it == listenerDictionary.end()) return;
  // A listener may clear or extend the lists (the store dialog re-registers
  // its button): call a copy of this kind's list.
  const std::vector<Listener> listeners = it->second;
  for (const auto& l : listeners) {
    try {
      l.listener(*this);
    } catch (const std::exception& e) {
      Log::Exception(e.what());
    } catch (...) {
      Log::Exception("unknown exception in a UIEvent listener");
    }
  }
}

void UIEvent::OnPointerDown(engine::PointerEventData& data) {
  eventData = std::make_shared<engine::PointerEventData>(data);
  CallEventDelegate(static_cast<int>(EventTriggerType::PointerDown));
}

void UIEvent::OnPointerUp(engine::PointerEventData& data) {
  eventData = std::make_shared<engine::PointerEventData>(data);
  CallEventDelegate(static_cast<int>(EventTriggerType::PointerUp));
}

void UIEvent::OnPointerClick(engine::PointerEventData& data) {
  eventData = std::make_shared<engine::PointerEventData>(data);
  CallEventDelegate(static_cast<int>(EventTriggerType::PointerClick));
}

// Listeners are registered at run time and not carried into copies.
ORV_TYPE(UIEvent, engine::Component) {}

}  // namespace orv
