// SPDX-License-Identifier: MIT
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace orv::engine {

namespace {
std::vector<BoxCollider*>& List() {
  static std::vector<BoxCollider*> list;
  return list;
}
}  // namespace

const std::vector<BoxCollider*>& BoxCollider::Enabled() { return List(); }

void BoxCollider::EnabledStateChanged(bool enabled) {
  auto& l = List();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  if (enabled) l.push_back(this);
}

bool BoxCollider::IntersectLine(const Ray& ray, float& tEnter) const {
  // Into the box's local space, where it is axis aligned; t is the same
  // parameter in both spaces because the mapping is affine.
  const glm::mat4 toLocal = transform()->worldToLocalMatrix();
  const glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
  const glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
  const glm::vec3 lo = center - glm::abs(size) * 0.5f, hi = center + glm::abs(size) * 0.5f;
  float t0 = -std::numeric_limits<float>::infinity(), t1 = std::numeric_limits<float>::infinity();
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(d[a]) < 1e-12f) {
      if (o[a] < lo[a] || o[a] > hi[a]) return false;  // parallel to this slab and outside it
      continue;
    }
    float ta = (lo[a] - o[a]) / d[a], tb = (hi[a] - o[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  if (!std::isfinite(t0)) return false;  // a zero direction
  tEnter = t0;
  return true;
}

ORV_TYPE(BoxCollider, Component) {
  type.Field("center", &BoxCollider::center)
      .Doc("Centre of the box in local units.")
      .Field("size", &BoxCollider::size)
      .Doc("Full size of the box in local units.")
      .Field("isTrigger", &BoxCollider::isTrigger)
      .Doc("Marks the box as a trigger (ray casts still see it).");
}

}  // namespace orv::engine
