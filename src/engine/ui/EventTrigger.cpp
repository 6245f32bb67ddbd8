// SPDX-License-Identifier: MIT
#include "engine/ui/EventTrigger.h"

#include "engine/core/TypeRegistry.h"

namespace orv::engine {

void EventTrigger::Execute(EventTriggerType id, BaseEventData& e) {
  // A callback may add entries: walk by index over the entries there were.
  const size_t n = triggers.size();
  for (size_t i = 0; i < n && i < triggers.size(); ++i) {
    if (triggers[i].eventID != id || !triggers[i].callback) continue;
    auto cb = triggers[i].callback;  // the entry may be replaced by the call
    cb(e);
  }
}

ORV_TYPE(EventTrigger, Component) {}

}  // namespace orv::engine
