// SPDX-License-Identifier: MIT
// The pointer's last screen position, as the event system saw it (mouse or
// touch, real or simulated): screen pixels, origin at the bottom-left, y up.
#pragma once

#include <glm/glm.hpp>

namespace orv::engine {

class Input {
 public:
  static glm::vec2 mousePosition() { return position_; }
  static void SetMousePosition(glm::vec2 position) { position_ = position; }

 private:
  static inline glm::vec2 position_{0};
};

}  // namespace orv::engine
