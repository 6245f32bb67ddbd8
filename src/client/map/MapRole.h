// SPDX-License-Identifier: MIT
// What the map asks of a role object: the main role (role 0 of the role
// manager) is placed, marked and asked for its path goal through this, and
// the click marker sits at the role's target correction. The role objects
// implement it beside their engine component.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

namespace orv {

class MapRole {
 public:
  virtual ~MapRole() = default;
  // [Unit: world] Added to a clicked target where the marker is drawn.
  virtual glm::vec2 TargetFixPox() const = 0;
  // Places the role at a map pixel.
  virtual void SetPos(uint16_t x, uint16_t y) = 0;
  // The last point of the role's current path (zero without one).
  virtual glm::vec3 GetFindPathGoal() const = 0;
  // bMainRole: the role the player steers.
  virtual void SetMainRole(bool value) = 0;
};

}  // namespace orv
