// SPDX-License-Identifier: MIT
// The calls the map makes into the role manager, filled by the role manager
// when it starts. Until then they are empty: the map's redraw and walking
// steps do nothing and a move answers false.
//
// The map manager knows the roles only through this and MapRole, so the map
// builds and is tested without them.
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
  // Role_Manager.RoleStartMove(aRoleIdx, ref aTarget, bSend, bFindPathOnce):
  // may move aTarget to the cell it chose.
  static inline std::function<bool(int32_t aRoleIdx, glm::vec3& aTarget, bool bSend, bool bFindPathOnce)>
      RoleStartMove;
  // Role_Manager.Role_Manager_Update(forceUpdate): the rotating redraw.
  static inline std::function<void(bool forceUpdate)> Role_Manager_Update;
  // Role_Manager.Role_Manager_Moving_Update(): one walking step of every role.
  static inline std::function<void()> Role_Manager_Moving_Update;
  // Role 0's component (it implements MapRole); nullptr while there is none.
  static inline std::function<engine::Component*()> MainRole;

  static void Reset() {
    RoleStartMove = nullptr;
    Role_Manager_Update = nullptr;
    Role_Manager_Moving_Update = nullptr;
    MainRole = nullptr;
  }
};

}  // namespace orv
