// SPDX-License-Identifier: MIT
// Camera as scripts see it: Camera.main, Camera.allCamerasCount, the view
// (orthographicSize, aspect, rect, pixelRect, depth, clearFlags,
// backgroundColor, cullingMask) and the point conversions.
#include "engine/core/ComponentFactory.h"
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
      .Property("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor)
      .Property("orthographicSize", &Camera::orthographicSize, &Camera::setOrthographicSize)
      .Property("orthographic", &Camera::orthographic, +[](Camera&, bool) {})
      .Property("aspect", &Camera::aspect, &Camera::setAspect)
      .Property("depth", &Camera::depth, &Camera::setDepth)
      .Property("clearFlags", &Camera::clearFlags, &Camera::setClearFlags)
      .Property("cullingMask", &Camera::cullingMask)
      .Property("rect", +[](const Camera& c) { return Rect{c.rect().x, c.rect().y, c.rect().width, c.rect().height}; },
                +[](Camera& c, Rect r) { c.setRect({r.x, r.y, r.width, r.height}); })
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
  Enum<engine::CameraClearFlags>("CameraClearFlags", {{"Skybox", engine::CameraClearFlags::Skybox},
                                                      {"SolidColor", engine::CameraClearFlags::SolidColor},
                                                      {"Depth", engine::CameraClearFlags::Depth},
                                                      {"Nothing", engine::CameraClearFlags::Nothing}});
  engine::ComponentFactory::Register<Camera>();
}

}  // namespace orv::lua
