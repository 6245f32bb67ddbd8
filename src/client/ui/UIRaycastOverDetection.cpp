// SPDX-License-Identifier: MIT
#include "client/ui/UIRaycastOverDetection.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace orv {

// Rejects a point only when an active component's mask contains it; the point is compared with
// GetWorldRect unconverted, so world units must coincide with screen pixels for the opening to
// line up.
bool UIRaycastOverDetection::IsRaycastLocationValid(glm::vec2 screenPoint) {
  if (!isActiveAndEnabled()) return true;
  engine::RectTransform* mask = maskRectTransform.get();
  if (!mask) return true;
  return !mask->GetWorldRect().Contains(screenPoint);
}

ORV_TYPE(UIRaycastOverDetection, engine::Component) {
  type.Field("maskRectTransform", &UIRaycastOverDetection::maskRectTransform)
      .Doc("The rectangle that lets touches through to what lies under the overlay.");
}

}  // namespace orv
