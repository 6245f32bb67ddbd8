// SPDX-License-Identifier: MIT
// The calls the map makes into the role manager and the main role. They
// start out (and Reset returns them) wired to Role_Manager and Role_3d_base;
// a test puts its own in their place. The periodic ones do nothing while no
// role manager exists, so the map never makes one by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>

namespace orv::engine {
class Component;
}

namespace orv {

class MapRoleLink {
 public:
  // The calls in use (made with the role manager's on first use).
  static MapRoleLink& Get();

  // Role_Manager.RoleStartMove(aRoleIdx, ref aTarget, bSend, bFindPathOnce):
  // may move aTarget to the cell it chose.
  std::function<bool(int32_t aRoleIdx, glm::vec3& aTarget, bool bSend, bool bFindPathOnce)>
      RoleStartMove;
  // Role_Manager.Role_Manager_Update(forceUpdate): the rotating redraw.
  std::function<void(bool forceUpdate)> Role_Manager_Update;
  // Role_Manager.Role_Manager_Moving_Update(): one walking step of every role.
  std::function<void()> Role_Manager_Moving_Update;
  // Role 0 (a Role_3d_base); nullptr while there is none.
  std::function<engine::Component*()> MainRole;
  // What the map asks of the main role.
  std::function<glm::vec2(engine::Component* role)> TargetFixPox;
  std::function<void(engine::Component* role, uint16_t x, uint16_t y)> SetPos;
  std::function<glm::vec3(engine::Component* role)> GetFindPathGoal;
  std::function<void(engine::Component* role, bool value)> SetMainRole;

  // Back to the role manager's own calls.
  static void Reset();

 private:
  void Wire();
};

}  // namespace orv
