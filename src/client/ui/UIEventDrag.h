// SPDX-License-Identifier: MIT
// The drag entry of a UIEvent: added by the hub at its start when a drag
// listener is registered by then, it makes the object take drags and hands
// each one to the hub (kind 5). Without it drags go on to scrolling parents.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EventInterfaces.h"

namespace orv {

class UIEventDrag : public engine::Component, public engine::IDragHandler {
  ORV_COMPONENT(UIEventDrag)

 public:
  void OnDrag(engine::PointerEventData& data) override;
};

}  // namespace orv
