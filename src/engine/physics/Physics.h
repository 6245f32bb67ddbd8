// SPDX-License-Identifier: MIT
// Ray casts against the box colliders of the scene.
//
// Every camera here is orthographic and draws at every depth, so a ray from a
// camera is a whole line through the scene: hits are ordered by their depth
// along it (front first) and may lie behind the camera's own position.
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"

namespace orv::engine {

class Camera;

struct RaycastHit {
  Handle<BoxCollider> collider;
  glm::vec3 point{0.0f};  // [Unit: world] where the line enters the box
  float distance = 0.0f;  // the line parameter: depth along the ray, front is smaller
};

class Physics {
 public:
  // Every box the line meets on objects of the layers in `layerMask` (bit n:
  // layer n), front first; ties keep the order the boxes were enabled in.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, int layerMask = -1);
  // The front hit; false when there is none.
  static bool Raycast(const Ray& ray, RaycastHit& hit, int layerMask = -1);
  // The line through a screen point (pixels, y up) along the camera's view.
  static Ray ScreenPointToRay(const Camera& camera, const glm::vec2& screenPoint);
};

}  // namespace orv::engine
