// SPDX-License-Identifier: MIT
#include "engine/gfx/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Transform.h"
#include "engine/gfx/RenderList.h"
#include "engine/platform/Application.h"

namespace orv::engine {

namespace {
// Converts between world, viewport and screen coordinates for an orthographic camera, and keeps
// enabled cameras in the engine's render list. Conversions start from a position and three axes
// taken from the transform, and from a pixel rectangle computed from the normalised viewport.
// Viewport coordinates run from 0 to 1 across that rectangle and serve as the middle step between
// screen and world. MakeView condenses the same mapping into a few coefficients for drawing, with
// pixel rows counted downwards, whereas the point conversions count y upwards.
struct Frame {
  glm::vec3 pos, right, up, forward;
};
// Builds the axes from the rotation alone, so the object's scale does not change the view. Without
// a transform the camera sits at the origin, aligned with the world axes.
Frame FrameOf(const Camera& c) {
  const Transform* t = c.transform();
  if (!t) return {glm::vec3(0), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const glm::quat q = t->rotation();
  return {t->position(), q * glm::vec3(1, 0, 0), q * glm::vec3(0, 1, 0), q * glm::vec3(0, 0, 1)};
}
}  // namespace

// Rounds the edges rather than the size, so neighbouring viewports meet without a gap. At width
// 101, halves split at round(50.5) = 51, giving widths 51 and 50. Parts outside the target are cut
// off, and a negative size becomes 0.
Rect Camera::PixelRect(int w, int h) const {
  const float W = static_cast<float>(w), H = static_cast<float>(h);
  const float x0 = std::clamp(std::round(rect_.x * W), 0.0f, W);
  const float y0 = std::clamp(std::round(rect_.y * H), 0.0f, H);
  const float x1 = std::clamp(std::round((rect_.x + rect_.width) * W), 0.0f, W);
  const float y1 = std::clamp(std::round((rect_.y + rect_.height) * H), 0.0f, H);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Camera::pixelRect() const { return PixelRect(Screen::width(), Screen::height()); }

// A positive aspect_ overrides the rectangle's own ratio; the fallback of 1 avoids dividing by a
// zero height.
float Camera::AspectFor(const Rect& px) const {
  if (aspect_ > 0) return aspect_;
  return px.height > 0 ? px.width / px.height : 1.0f;
}

float Camera::aspect() const { return AspectFor(pixelRect()); }

// The viewport centre (0.5, 0.5) maps to the camera's axis. With size 5 and aspect 2, x = 1 lies
// 10 units to the right; z is the distance along forward.
glm::vec3 Camera::ViewportToWorld(const glm::vec3& v, float aspect) const {
  const Frame f = FrameOf(*this);
  const float hh = orthographicSize_, hw = orthographicSize_ * aspect;
  return f.pos + f.right * ((v.x - 0.5f) * 2.0f * hw) + f.up * ((v.y - 0.5f) * 2.0f * hh) + f.forward * v.z;
}

// Inverse of ViewportToWorld: projects the offset from the camera onto its axes. A view without
// extent yields the centre, 0.5, instead of a division by zero.
glm::vec3 Camera::WorldToViewport(const glm::vec3& w, float aspect) const {
  const Frame f = FrameOf(*this);
  const float hh = orthographicSize_, hw = orthographicSize_ * aspect;
  const glm::vec3 d = w - f.pos;
  return {hw > 0 ? glm::dot(d, f.right) / (2.0f * hw) + 0.5f : 0.5f,
          hh > 0 ? glm::dot(d, f.up) / (2.0f * hh) + 0.5f : 0.5f, glm::dot(d, f.forward)};
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const { return WorldToViewport(world, aspect()); }
glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const { return ViewportToWorld(v, aspect()); }

// An empty pixel rectangle yields 0 on that axis; z passes through unchanged.
glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
  const Rect pr = pixelRect();
  return {pr.width > 0 ? (s.x - pr.x) / pr.width : 0.0f, pr.height > 0 ? (s.y - pr.y) / pr.height : 0.0f, s.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const {
  const Rect pr = pixelRect();
  return {pr.x + v.x * pr.width, pr.y + v.y * pr.height, v.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}
glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// Takes the target's size from the caller instead of Screen, so rectangle and aspect both follow a
// w by h target.
glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& s, int w, int h) const {
  const Rect pr = PixelRect(w, h);
  const glm::vec3 v{pr.width > 0 ? (s.x - pr.x) / pr.width : 0.0f, pr.height > 0 ? (s.y - pr.y) / pr.height : 0.0f,
                    s.z};
  return ViewportToWorld(v, AspectFor(pr));
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, int w, int h) const {
  const Rect pr = PixelRect(w, h);
  const glm::vec3 v = WorldToViewport(world, AspectFor(pr));
  return {pr.x + v.x * pr.width, pr.y + v.y * pr.height, v.z};
}

// Fills vp with x, y, width and height in whole pixels, y measured from the top. The casts lose
// nothing, because PixelRect returns rounded edges.
CameraView Camera::MakeView(int w, int h, int vp[4]) const {
  const Rect pr = PixelRect(w, h);
  vp[0] = static_cast<int>(pr.x);
  // Flips the origin from bottom to top: with h = 100, a viewport covering the lower 50 pixels
  // starts at row 50.
  vp[1] = h - static_cast<int>(pr.y + pr.height);
  vp[2] = static_cast<int>(pr.width);
  vp[3] = static_cast<int>(pr.height);
  const float aspect = AspectFor(pr);
  const Frame f = FrameOf(*this);
  const float hh = orthographicSize_, hw = orthographicSize_ * aspect;
  CameraView v;
  v.viewportWidth = vp[2];
  v.viewportHeight = vp[3];
  // Pixels per world unit: 800 pixels across a half width of 10 give 40.
  const float sx = hw > 0 ? pr.width / (2.0f * hw) : 0.0f;
  const float sy = hh > 0 ? pr.height / (2.0f * hh) : 0.0f;
  v.pixelsPerUnitX = sx;
  v.pixelsPerUnitY = sy;
  v.ax = f.right.x * sx;
  v.bx = f.right.y * sx;
  // Puts the camera's position at the middle of the viewport: at x = 3, 40 pixels per unit and 800
  // pixels, cx is -120 + 400 = 280, and world x = 3 lands on 120 + 280 = 400.
  v.cx = -glm::dot(f.pos, f.right) * sx + 0.5f * pr.width;
  // The vertical terms are negated because pixel rows grow downwards while the up axis grows
  // upwards.
  v.ay = -f.up.x * sy;
  v.by = -f.up.y * sy;
  v.cy = glm::dot(f.pos, f.up) * sy + 0.5f * pr.height;
  glm::vec2 lo(1e30f), hi(-1e30f);
  // A rotated camera sees a tilted rectangle, so the world bounds have to enclose its four
  // corners.
  for (glm::vec2 c : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)}) {
    const glm::vec3 p = ViewportToWorld({c.x, c.y, 0.0f}, aspect);
    lo = glm::min(lo, glm::vec2(p));
    hi = glm::max(hi, glm::vec2(p));
  }
  v.worldMin = lo;
  v.worldMax = hi;
  return v;
}

// The list holds raw pointers, so a camera has to be removed when it is disabled. Without an
// engine there is no list to update.
void Camera::EnabledStateChanged(bool enabled) {
  if (!Engine::Exists()) return;
  if (enabled)
    Engine::Get().renderList().AddCamera(this);
  else
    Engine::Get().renderList().RemoveCamera(this);
}

// Picks the lowest depth; on a tie the strict comparison keeps the camera that comes first in the
// list. Null without an engine or an enabled camera.
Camera* Camera::main() {
  if (!Engine::Exists()) return nullptr;
  Camera* best = nullptr;
  for (Camera* cam : Engine::Get().renderList().cameras())
    if (!best || cam->depth() < best->depth()) best = cam;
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
      .Doc("The layers it renders, one bit per layer.")
      .Enum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                   {"SolidColor", CameraClearFlags::SolidColor},
                                                   {"Depth", CameraClearFlags::Depth},
                                                   {"Nothing", CameraClearFlags::Nothing}})
      .Field("clearFlags", &Camera::clearFlags, &Camera::setClearFlags)
      .Doc("What the camera clears before it draws.")
      .Field("rect", &Camera::rect, &Camera::setRect)
      .Doc("The viewport on the screen, in normalised coordinates.");
}

// Returns a copy, so the caller can enable or disable cameras while looping over it.
std::vector<Camera*> Camera::allCameras() {
  if (!Engine::Exists()) return {};
  return Engine::Get().renderList().cameras();
}

// Reads the size straight from the list, avoiding the copy that allCameras makes.
int Camera::allCamerasCount() {
  return Engine::Exists() ? static_cast<int>(Engine::Get().renderList().cameras().size()) : 0;
}

}  // namespace orv::engine
