// SPDX-License-Identifier: MIT
// An axis-aligned box in its object's local space (centre and size, scaled,
// rotated and moved by the object's transform) that ray casts can hit. A size
// of 0 on an axis makes a flat box: a ray through it along that axis still
// hits it, at the box's plane. The role objects give themselves one so that
// pointer events find them on the map.
//
// Main thread only.
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/core/Component.h"

namespace orv::engine {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // need not be normalised
};

class BoxCollider final : public Component {
  ORV_COMPONENT(BoxCollider)

 public:
  BoxCollider() = default;
  BoxCollider(const BoxCollider& other) : Component(other), center(other.center), size(other.size) {}
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  glm::vec3 center{0.0f};      // [Unit: local units]
  glm::vec3 size{1.0f};        // [Unit: local units] full extents, >= 0
  bool isTrigger = false;      // kept for scripts; ray casts see triggers too

  // Where the line origin + t * direction (every t, negative too) meets the
  // box: the smallest such t in [out] tEnter. False when it misses.
  bool IntersectLine(const Ray& ray, float& tEnter) const;

  // The enabled colliders on active objects, in the order they were enabled.
  static const std::vector<BoxCollider*>& Enabled();

 protected:
  void EnabledStateChanged(bool enabled) override;
};

}  // namespace orv::engine
