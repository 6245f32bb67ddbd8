// SPDX-License-Identifier: MIT
// Lets the event system hit world objects: put it beside a camera, and the
// box colliders on the layers the camera draws (and eventMask allows) under a
// pointer become event targets, after every UI graphic (the UI is drawn over
// the world) and front first by depth along the camera's view.
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"

namespace orv::engine {

class PhysicsRaycaster final : public Component {
  ORV_COMPONENT(PhysicsRaycaster)

 public:
  PhysicsRaycaster() = default;
  PhysicsRaycaster(const PhysicsRaycaster& other) : Component(other), eventMask(other.eventMask) {}
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  // Bit n: objects on layer n can be hit (together with the camera's cullingMask).
  int eventMask = -1;

  // The hits of this raycaster's camera under a screen point (pixels, y up),
  // appended to `out` front first. Nothing without a camera on the object.
  void Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& out) const;
  // Every enabled raycaster, in the order they were enabled.
  static const std::vector<PhysicsRaycaster*>& Enabled();

 protected:
  void EnabledStateChanged(bool enabled) override;
};

}  // namespace orv::engine
