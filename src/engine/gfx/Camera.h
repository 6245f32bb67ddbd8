// SPDX-License-Identifier: MIT
// An orthographic camera: which part of the world it shows, where on the
// screen (its viewport), in which order among the cameras (depth, lowest
// first), how it clears its viewport, and which object layers it draws.
//
// The view is orthographicSize world units from its centre to its top edge
// and orthographicSize * aspect to its side edges; the aspect follows the
// viewport's pixel size unless set. The camera looks along its +z axis from
// its position; rotation about z turns the view, other rotations and the
// camera's scale are not used.
//
// Points (all single precision):
//   world     engine units, y up
//   viewport  (0, 0) bottom-left to (1, 1) top-right of the camera's
//             viewport; z is the distance along the camera's view
//   screen    pixels, (0, 0) at the bottom-left of the screen, y up
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Color.h"
#include "engine/gfx/Renderer.h"
#include "engine/ui/Rect.h"

namespace orv::engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
  ORV_COMPONENT(Camera)

 public:

  const Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& c) { backgroundColor_ = c; }
  // Skybox clears like SolidColor (there is no sky); Depth and Nothing leave
  // the viewport as the cameras before drew it.
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void setClearFlags(CameraClearFlags f) { clearFlags_ = f; }
  float depth() const { return depth_; }
  void setDepth(float d) { depth_ = d; }
  // [Unit: world units] Half the height of the view.
  float orthographicSize() const { return orthographicSize_; }
  void setOrthographicSize(float s) { orthographicSize_ = s; }
  // Always true: every camera here is orthographic.
  bool orthographic() const { return true; }
  // Width over height of the view: the viewport's unless set.
  float aspect() const;
  void setAspect(float a) { aspect_ = a; }
  void ResetAspect() { aspect_ = 0; }
  // The viewport as fractions of the screen (x, y from the bottom-left).
  const Rect& rect() const { return rect_; }
  void setRect(const Rect& r) { rect_ = r; }
  // The viewport in screen pixels (rounded to whole pixels, inside the screen).
  Rect pixelRect() const;
  int pixelWidth() const { return static_cast<int>(pixelRect().width); }
  int pixelHeight() const { return static_cast<int>(pixelRect().height); }
  // Bit n set: objects on layer n are drawn.
  int cullingMask = -1;

  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
  glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  // As above for a screen of the given size instead of the current one.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen, int screenWidth, int screenHeight) const;
  glm::vec3 WorldToScreenPoint(const glm::vec3& world, int screenWidth, int screenHeight) const;

  // The mapping the render list draws with, for a screen of the given size.
  // [out] sdlViewport: the viewport in SDL pixels (y down).
  CameraView MakeView(int screenWidth, int screenHeight, int sdlViewport[4]) const;

  // The active camera with the lowest depth; nullptr when there is none.
  static Camera* main();
  // Active and enabled cameras, in the order they were enabled.
  static std::vector<Camera*> allCameras();
  static int allCamerasCount();

 protected:
  void EnabledStateChanged(bool enabled) override;

 private:
  Rect PixelRect(int screenWidth, int screenHeight) const;
  float AspectFor(const Rect& pixels) const;
  glm::vec3 ViewportToWorld(const glm::vec3& v, float aspect) const;
  glm::vec3 WorldToViewport(const glm::vec3& w, float aspect) const;

  Color backgroundColor_ = Color::FromBytes(49, 77, 121);
  CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
  float depth_ = 0;
  float orthographicSize_ = 3.0f;
  float aspect_ = 0;  // 0: follow the viewport
  Rect rect_{0, 0, 1, 1};
};

}  // namespace orv::engine
