// SPDX-License-Identifier: MIT
#include "engine/gfx/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace orv::engine {

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen, int w, int h) const {
  const float unitsPerPixel = h > 0 ? 2.0f * orthographicSize_ / static_cast<float>(h) : 0.0f;
  const glm::vec3 c = transform()->position();
  return {c.x + (screen.x - w * 0.5f) * unitsPerPixel, c.y + (screen.y - h * 0.5f) * unitsPerPixel, screen.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, int w, int h) const {
  const float pixelsPerUnit = orthographicSize_ > 0 ? static_cast<float>(h) / (2.0f * orthographicSize_) : 0.0f;
  const glm::vec3 c = transform()->position();
  return {(world.x - c.x) * pixelsPerUnit + w * 0.5f, (world.y - c.y) * pixelsPerUnit + h * 0.5f, world.z - c.z};
}

Camera* Camera::main() {
  Camera* best = nullptr;
  for (const auto& go : Engine::Get().objects()) {
    if (go->IsDestroyed() || !go->activeInHierarchy()) continue;
    for (const auto& c : go->components())
      if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->isActiveAndEnabled())
        if (!best || cam->depth() < best->depth()) best = cam;
  }
  return best;
}

ORV_TYPE(Camera, Component) {
  type.Field("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor)
      .Doc("The colour it clears to.")
      .Field("orthographicSize", &Camera::orthographicSize, &Camera::setOrthographicSize)
      .Doc("Half the view height in world units.")
      .Field("depth", &Camera::depth, &Camera::setDepth)
      .Doc("Cameras render in increasing depth.")
      .Field("cullingMask", &Camera::cullingMask)
      .Doc("The layers it renders, one bit per layer.");
}

}  // namespace orv::engine
