// SPDX-License-Identifier: MIT
// A spinning decoration: from the object's Euler angles at start, the y
// angle grows by 100 degrees per second of frame time.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace orv {

class Rotate final : public engine::Component {
  ORV_COMPONENT(Rotate)

 public:
  static constexpr float kDegreesPerSecond = 100.0f;

  Rotate() = default;
  Rotate(const Rotate& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  glm::vec3 angle{0.0f};  // [Unit: degrees] Euler angles

  void Start() override;
  void Update() override;
};

}  // namespace orv
