// SPDX-License-Identifier: MIT
#include "engine/ui/PhysicsRaycaster.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/Camera.h"
#include "engine/physics/Physics.h"

namespace orv::engine {

namespace {
// Keeps one shared list of the enabled raycasters and answers a screen point with the colliders
// under it. EnabledStateChanged maintains the list, while Raycast uses the camera on its own
// object and appends to the caller's results without clearing them.
std::vector<PhysicsRaycaster*>& List() {
  static std::vector<PhysicsRaycaster*> list;
  return list;
}
}  // namespace

const std::vector<PhysicsRaycaster*>& PhysicsRaycaster::Enabled() { return List(); }

void PhysicsRaycaster::EnabledStateChanged(bool enabled) {
  auto& l = List();
  // Removing first means a repeated enable leaves a single entry, moved to the end.
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  if (enabled) l.push_back(this);
}

void PhysicsRaycaster::Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& out) const {
  const Camera* camera = gameObject() ? gameObject()->GetComponent<Camera>() : nullptr;
  if (!camera || !camera->isActiveAndEnabled()) return;
  if (!camera->pixelRect().Contains(screenPoint)) return;
  int depth = 0;
  // A layer needs its bit in both masks: 0b0110 and 0b0011 leave only 0b0010.
  for (const RaycastHit& hit : Physics::RaycastAll(Physics::ScreenPointToRay(*camera, screenPoint), eventMask & camera->cullingMask)) {
    RaycastResult r;
    r.gameObject = hit.collider->gameObject();
    r.screenPosition = screenPoint;
    // Hits are numbered 0, -1, -2 in the order received, as a larger depth is in front.
    r.depth = depth--;  // front first, as the UI's results
    out.push_back(r);
  }
}

ORV_TYPE(PhysicsRaycaster, Component) {
  type.Field("eventMask", &PhysicsRaycaster::eventMask).Doc("The layers whose colliders can be hit, one bit per layer.");
}

}  // namespace orv::engine
