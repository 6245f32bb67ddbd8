// SPDX-License-Identifier: MIT
// An orthographic camera: what part of the world the frame shows, and the
// colour the frame is cleared with. The active camera with the lowest depth
// draws the frame.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/gfx/Color.h"

namespace orv::engine {

class Camera : public Component {
  ORV_COMPONENT(Camera)

 public:

  const Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& c) { backgroundColor_ = c; }
  float depth() const { return depth_; }
  void setDepth(float d) { depth_ = d; }
  // [Unit: world units] Half the height of the view.
  float orthographicSize() const { return orthographicSize_; }
  void setOrthographicSize(float s) { orthographicSize_ = s; }
  int cullingMask = -1;

  // Screen pixels (origin bottom-left, y up) <-> world, for a screen of the given size.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen, int screenWidth, int screenHeight) const;
  glm::vec3 WorldToScreenPoint(const glm::vec3& world, int screenWidth, int screenHeight) const;

  static Camera* main();

 private:
  Color backgroundColor_ = Color::FromBytes(49, 77, 121);
  float depth_ = 0;
  float orthographicSize_ = 3.0f;
};

}  // namespace orv::engine
