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

// Registers the camera's script members in two steps: the class itself with its view properties
// and point conversions, then the table of clear flag names. Screen, world and viewport
// conversions come in pairs, one for each direction. Static properties answer for the whole set of
// cameras, the rest for one camera.
void BindCamera() {
  // The setter of orthographic has an empty body, so a script that assigns to it raises no error
  // and changes nothing.
  Class<Camera>("Camera")
      .Doc("An orthographic camera: view size, viewport, depth order, clear flags and culling mask.")
      .Base<engine::Component>()
      .StaticProperty("main", &Camera::main)
      .Doc("The active camera with the lowest depth (nil when there is none).")
      .StaticProperty("allCamerasCount", &Camera::allCamerasCount)
      .Doc("How many cameras are active.")
      .Property("orthographic", &Camera::orthographic, +[](Camera&, bool) {})
      .Doc("Always true.")
      .Property("aspect", &Camera::aspect, &Camera::setAspect)
      .Doc("Width over height of the view; the viewport's unless set.")
      .Property("pixelRect", +[](const Camera& c) {
        // Takes a copy of the rectangle, so the four reads below come from one computation of the
        // viewport.
        const auto r = c.pixelRect();
        // Rebuilt field by field as the Rect that scripts receive, in the order x, y, width,
        // height: a 640 by 360 viewport at the origin becomes 0, 0, 640, 360. It is a separate
        // value, so changing it in a script does not move the viewport.
        return Rect{r.x, r.y, r.width, r.height};
      })
      .Doc("The viewport in screen pixels.")
      .Property("pixelWidth", &Camera::pixelWidth)
      .Doc("Viewport width in pixels.")
      .Property("pixelHeight", &Camera::pixelHeight)
      .Doc("Viewport height in pixels.")
      .Method("ResetAspect", &Camera::ResetAspect)
      .Doc("The aspect follows the viewport again.")
      .Method("WorldToScreenPoint", +[](const Camera& c, glm::vec3 p) { return c.WorldToScreenPoint(p); })
      .Doc("A world point in screen pixels (y up); z is the distance along the view.", {"position"})
      .Method("ScreenToWorldPoint", +[](const Camera& c, glm::vec3 p) { return c.ScreenToWorldPoint(p); })
      .Doc("A screen point (pixels, y up; z the distance along the view) in the world.", {"position"})
      .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
      .Doc("A world point in viewport space, (0, 0) to (1, 1).", {"position"})
      .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
      .Doc("A viewport point in the world.", {"position"})
      .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
      .Doc("A screen point in viewport space.", {"position"})
      .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
      .Doc("A viewport point in screen pixels.", {"position"});
  // The clear flags' table, from the names the type entry declares.
  const auto& flags = engine::EnumInfoOf<engine::CameraClearFlags>();
  // Name and entries both come from the engine's enum description, so a flag added there reaches
  // scripts without an edit here.
  BindingRegistry::AddEnum(flags.name, flags.entries);
}

}  // namespace orv::lua
