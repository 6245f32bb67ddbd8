// SPDX-License-Identifier: MIT
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"

namespace orv::engine {

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, int layerMask) {
  std::vector<RaycastHit> hits;
  // A copy: nothing here changes the list, but the caller's handlers may
  // between calls, and a collider may be half torn down.
  for (BoxCollider* c : BoxCollider::Enabled()) {
    GameObject* go = c->gameObject();
    if (!go || c->IsDestroyPending() || !c->isActiveAndEnabled() || !(layerMask & (1 << (go->layer() & 31)))) continue;
    float t = 0;
    if (!c->IntersectLine(ray, t)) continue;
    hits.push_back({Handle<BoxCollider>(c), ray.origin + ray.direction * t, t});
  }
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, int layerMask) {
  auto hits = RaycastAll(ray, layerMask);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

Ray Physics::ScreenPointToRay(const Camera& camera, const glm::vec2& screenPoint) {
  const glm::vec3 near = camera.ScreenToWorldPoint(glm::vec3(screenPoint, 0.0f));
  const glm::vec3 far = camera.ScreenToWorldPoint(glm::vec3(screenPoint, 1.0f));
  return {near, far - near};
}

}  // namespace orv::engine
