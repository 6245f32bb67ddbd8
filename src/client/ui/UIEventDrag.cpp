// SPDX-License-Identifier: MIT
#include "client/ui/UIEventDrag.h"

#include "client/ui/UIEvent.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace orv {

// Forwards each drag to the UIEvent on the same object, looked up per call; without one it is
// dropped.
void UIEventDrag::OnDrag(engine::PointerEventData& data) {
  if (auto* hub = gameObject()->GetComponent<UIEvent>()) hub->OnDrag(data);
}

ORV_TYPE(UIEventDrag, engine::Component) {}

}  // namespace orv
