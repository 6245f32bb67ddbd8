// SPDX-License-Identifier: MIT
// Camera as scripts see it, beyond the fields of its type entry
// (backgroundColor, orthographicSize, depth, cullingMask, clearFlags, rect):
// Camera.main, Camera.allCamerasCount, aspect, pixelRect, the point
// conversions and the CameraClearFlags table.
#include "engine/gfx/Camera.h"
#include "luabind/Class.h"
#include "luabind/ValueTypes.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::Camera;

void BindCamera() {
  Class<Camera>("Camera")
      .Base<engine::Component>()
      .StaticProperty("main", &Camera::main)
      .StaticProperty("allCamerasCount", &Camera::allCamerasCount)
      .Property("orthographic", &Camera::orthographic, +[](Camera&, bool) {})
      .Property("aspect", &Camera::aspect, &Camera::setAspect)
      .Property("pixelRect", +[](const Camera& c) {
        const auto r = c.pixelRect();
        return Rect{r.x, r.y, r.width, r.height};
      })
      .Property("pixelWidth", &Camera::pixelWidth)
      .Property("pixelHeight", &Camera::pixelHeight)
      .Method("ResetAspect", &Camera::ResetAspect)
      .Method("WorldToScreenPoint", +[](const Camera& c, glm::vec3 p) { return c.WorldToScreenPoint(p); })
      .Method("ScreenToWorldPoint", +[](const Camera& c, glm::vec3 p) { return c.ScreenToWorldPoint(p); })
      .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
      .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
      .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
      .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint);
  // The clear flags' table, from the names the type entry declares.
  const auto& flags = engine::EnumInfoOf<engine::CameraClearFlags>();
  BindingRegistry::AddEnum(flags.name, flags.entries);
}

}  // namespace orv::lua
