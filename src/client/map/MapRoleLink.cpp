// SPDX-License-Identifier: MIT
#include "client/map/MapRoleLink.h"

#include "client/roles/Role_3d_base.h"
#include "client/roles/Role_Manager.h"

namespace orv {

namespace {
// Connects the map's role hooks to the role manager and the role class, so map code handles roles
// only as engine components. Wire fills the hooks, and those given a component cast it back here;
// a null or a component of another type makes them do nothing or return zero.
Role_3d_base* AsRole(engine::Component* c) { return dynamic_cast<Role_3d_base*>(c); }
}  // namespace

MapRoleLink& MapRoleLink::Get() {
  // Wired once, on first use, before any caller sees it.
  static MapRoleLink link = [] {
    MapRoleLink l;
    l.Wire();
    return l;
  }();
  return link;
}

// Assigns every hook that Wire sets again, discarding replacements made since.
void MapRoleLink::Reset() { Get().Wire(); }

void MapRoleLink::Wire() {
  RoleStartMove = [](int32_t idx, glm::vec3& target, bool send, bool once) {
    return Role_Manager::instance()->RoleStartMove(idx, target, send, once);
  };
  Role_Manager_Update = [](bool force) {
    // Skipped while no role manager exists, so the map's periodic work can run without one.
    if (Role_Manager::m_Instance) Role_Manager::m_Instance->Role_Manager_Update(force);
  };
  Role_Manager_Moving_Update = [] {
    if (Role_Manager::m_Instance) Role_Manager::m_Instance->Role_Manager_Moving_Update();
  };
  MainRole = []() -> engine::Component* {
    return Role_Manager::m_Instance ? Role_Manager::m_Instance->GetRole(0) : nullptr;
  };
  TargetFixPox = [](engine::Component* c) {
    const Role_3d_base* r = AsRole(c);
    return r ? glm::vec2(r->TargetFixPox()) : glm::vec2(0);
  };
  SetPos = [](engine::Component* c, uint16_t x, uint16_t y) {
    if (Role_3d_base* r = AsRole(c)) r->SetPos(x, y);
  };
  GetFindPathGoal = [](engine::Component* c) {
    const Role_3d_base* r = AsRole(c);
    return r ? r->GetFindPathGoal() : glm::vec3(0);
  };
  SetMainRole = [](engine::Component* c, bool v) {
    if (Role_3d_base* r = AsRole(c)) r->m_bMainRole = v;
  };
}

}  // namespace orv
