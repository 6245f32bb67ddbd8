// SPDX-License-Identifier: MIT
// The role registry: slots, the budgeted rotating redraw, walking order and
// the index checks.
#include <gtest/gtest.h>

#include "RoleTestMaps.h"
#include "client/map/MapManager.h"
#include "client/pictures/ManPic_Role_Show.h"
#include "client/roles/Role_3d_base.h"
#include "client/roles/Role_Manager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "support/TestEngine.h"

namespace orv {
namespace {

// Drives the role registry through its public calls. Each test starts from an initialised
// Role_Manager whose NPC and pet slots are in place, and adds the player roles it needs; calls
// that take a kind use 1 for players, 2 for NPCs and 3 for pets. The redraw tests hang a callback
// on a role's display and record the order in which the displays are drawn, and the budget test
// also moves the clock from there. For a role to walk it needs a main id and a map height, which
// comes from a loaded grid or is set by hand.
class Role_ManagerTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    manager = Role_Manager::instance();
    manager->Initialize();
  }
  Role_Manager* manager = nullptr;
};

TEST_F(Role_ManagerTest, StartUpMakesTheSlotsPoolsAndNames) {
  EXPECT_TRUE(log().Contains(engine::LogLevel::Log, "Role_Manager  Awake"));
  ASSERT_NE(manager->GetNpc(0), nullptr);
  ASSERT_NE(manager->GetPet(29), nullptr);
  EXPECT_EQ(manager->GetNpc(7)->gameObject()->name(), "NpcRole_007");
  EXPECT_EQ(manager->GetPet(12)->gameObject()->name(), "Pet_012");
  EXPECT_EQ(manager->GetNpc(0)->m_Role_Kind, eRole_Kind_Npc);
  EXPECT_NE(manager->GetNpc(0)->GetManPicShow(), nullptr);
  EXPECT_NE(manager->GetTmpRoleShow(), nullptr);
  EXPECT_NE(manager->m_ThingPool.get(), nullptr);
  manager->AddRole3dBase();
  // Names count from 0, so the second role added is Role_0001.
  EXPECT_EQ(manager->AddRole3dBase()->gameObject()->name(), "Role_0001");
  EXPECT_EQ(manager->ShowRoleArrayMax, 2);
  // Hidden until its first redraw, parked off the map.
  EXPECT_FALSE(manager->GetRole(1)->m_bSee);
  EXPECT_EQ(manager->RolePos(1), Role_Manager::cDefualtPos);
  // A second start-up keeps the slots.
  Role_3d_base* npc = manager->GetNpc(0);
  Role_Manager::PrepareReload();
  manager->Initialize();
  // The same pointer must come back: Initialize after PrepareReload keeps the old slot, so an NPC
  // pointer held from before the reload still names the live one.
  EXPECT_EQ(manager->GetNpc(0), npc);
}

TEST_F(Role_ManagerTest, BadIndicesAndKindsDoNothingAndAnswerEmpty) {
  // Three roles but a single display, so index 1 is a valid role and a missing display.
  for (int i = 0; i < 3; ++i) manager->AddRole3dBase();
  manager->CreateManPicShow();
  EXPECT_EQ(manager->GetRole(-1), nullptr);
  EXPECT_EQ(manager->GetRole(3), nullptr);
  EXPECT_EQ(manager->GetNpc(30), nullptr);
  EXPECT_EQ(manager->GetPet(30), nullptr);
  EXPECT_EQ(manager->GetPet(-1), nullptr);
  EXPECT_EQ(manager->GetRoleIdx(12345), -1);
  // The empty answer depends on the kind: an NPC or pet index past 29 gives (1, 1, 1), while a
  // player index past the end or an unknown kind gives zero. A caller that tests for zero alone
  // misses the first case.
  EXPECT_EQ(manager->GetRoleScreenPos(2, 31), glm::vec3(1));
  EXPECT_EQ(manager->GetRoleScreenPos(3, 30), glm::vec3(1));
  EXPECT_EQ(manager->GetRoleScreenPos(1, 3), glm::vec3(0));
  EXPECT_EQ(manager->GetRoleScreenPos(9, 0), glm::vec3(0));
  EXPECT_EQ(manager->Get_ManPic_Role_Show(9, 0), nullptr);
  EXPECT_EQ(manager->Get_ManPic_Role_Show(1, 1), nullptr);
  EXPECT_NE(manager->Get_ManPic_Role_Show(1, 0), nullptr);
  EXPECT_NE(manager->Get_ManPic_Role_Show(3, 0), nullptr);
  EXPECT_FALSE(manager->SetManPicShowToRole(3, 0));
  // The first index is checked against the roles and the second against the displays: role 0
  // exists, display 1 does not.
  EXPECT_FALSE(manager->SetManPicShowToRole(0, 1));
  EXPECT_TRUE(manager->SetManPicShowToRole(0, 0));
  EXPECT_EQ(manager->GetRoleTransform(1, 5), nullptr);
  EXPECT_EQ(manager->GetRoleTransform(7, 40), nullptr);
  EXPECT_EQ(manager->GetRoleTransform(7, 4), manager->GetNpc(4)->transform()) << "any other kind means NPC";
  EXPECT_EQ(manager->GetRoleDirection(1, -1), 0);
  EXPECT_EQ(manager->RolePos(3), glm::vec3(0));
  glm::vec3 target(1, -1, 0);
  EXPECT_FALSE(manager->RoleStartMove(-1, target, true, false));
  EXPECT_EQ(manager->MoveGridCheck(5, target), 0);
  // Writes with bad indices change nothing.
  manager->SetRolePos(3, 10, 10);
  manager->NpcSetPos(30, 10, 10);
  manager->SetPetPos(-1, 10, 10);
  manager->AddMovePos(3, 30, 10, 10);
  manager->StartMove(4, 0);
  manager->ClearRole(-2);
  manager->RoleStopMove(3, true);
  manager->SetRoleFakeId(1, 3, 7);
  // The three players are still at the parking position, so none of the refused calls fell through
  // to a neighbouring slot.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(manager->RolePos(i), Role_Manager::cDefualtPos);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(manager->GetPet(i)->GetMovePathCount(), 0);
}

TEST_F(Role_ManagerTest, ShownRoleCountClampsAndHidingCleansTheMatchingDisplays) {
  for (int i = 0; i < 5; ++i) {
    manager->AddRole3dBase();
    manager->CreateManPicShow();
  }
  engine::GameObject* hidden = engine::GameObject::Create("NoSee");
  manager->m_Role_NoSee = hidden;
  for (int i = 0; i < 5; ++i) manager->GetRole(i)->ShowRole3d();
  manager->SetShowRoleArrayMax(1000);
  EXPECT_EQ(manager->ShowRoleArrayMax, 5);
  // A layer file stands for what the display shows; cleaning drops it.
  for (int i = 0; i < 5; ++i) manager->Get_ManPic_Role_Show(1, i)->m_ManID = 1;
  manager->SetShowRoleArrayMax(2);
  EXPECT_EQ(manager->ShowRoleArrayMax, 2);
  for (int i = 0; i < 5; ++i) {
    const bool shown = i < 2;
    // Roles at or past the limit hang under m_Role_NoSee: with 2 of 5 shown, roles 2, 3 and 4 move
    // there. Raising the limit again puts them back under m_RolePool.
    EXPECT_EQ(manager->GetRole(i)->transform()->parent() == hidden->transform(), !shown) << "role " << i;
  }
  manager->SetShowRoleArrayMax(5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(manager->GetRole(i)->transform()->parent(), manager->m_RolePool->transform());
}

// 100 player roles whose redraws take 1.2 ms of real time each: a pass
// counts from before role 0's redraw and stops after the redraw that takes
// it past 25 ms (the 21st: role 0 and roles 1 to 20); the next pass redraws
// role 0 and goes on with role 21.
TEST_F(Role_ManagerTest, TheRedrawRotationStopsAtTheBudgetAndResumesThere) {
  std::vector<int> drawn;
  for (int i = 0; i < 100; ++i) {
    Role_3d_base* r = manager->AddRole3dBase();
    r->SetMainID(i + 1);
    r->SetPos(glm::vec3(1, -1, 0));
    ManPic_Role_Show* show = r->CreateManPicShow();
    show->SetUpdateAction(nullptr, [this, &drawn, i](int32_t) {
      drawn.push_back(i);
      // Stands for the cost of one redraw. Twenty redraws come to 24.0 ms, still inside the
      // budget; the twenty-first makes 25.2 and ends the pass.
      clock().Advance(0.0012);
    }, nullptr);
  }
  manager->GetRole(50)->SetMainID(0);  // no id: never redrawn by the rotation
  manager->Role_Manager_Update(false);
  std::vector<int> first(drawn.begin(), drawn.end());
  ASSERT_EQ(first.size(), 21u);
  EXPECT_EQ(first.front(), 0);
  EXPECT_EQ(first.back(), 20);
  EXPECT_EQ(manager->roleUpdateIndex, 21);
  drawn.clear();
  manager->Role_Manager_Update(false);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0], 0);
  // Role 0 takes one of the 21 redraws in each budgeted pass, so the rotation itself moves on by
  // 20, here from role 21 to role 40.
  EXPECT_EQ(drawn[1], 21);
  // Through the end of the list back to the start, never role 50.
  drawn.clear();
  // The rotation stands at 41, with 58 roles that have an id left up to role 99. That is three
  // passes at 20 each, and the other two are enough to come back to role 1.
  for (int pass = 0; pass < 5; ++pass) manager->Role_Manager_Update(false);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 50), 0);
  EXPECT_GT(std::count(drawn.begin(), drawn.end(), 1), 0);
  // A forced pass restarts at 1 and has no budget.
  drawn.clear();
  manager->Role_Manager_Update(true);
  // The 100 roles less role 50, once each. At 1.2 ms apiece that is 118.8 ms, far beyond what a
  // budgeted pass allows.
  EXPECT_EQ(drawn.size(), 99u);
  EXPECT_EQ(manager->roleUpdateIndex, 1);
}

TEST_F(Role_ManagerTest, OnlyRolesInsideTheMapsShowRectangleAreRedrawnBesideRoleZero) {
  MapManager* map = MapManager::instance();
  map->m_Show_Left = 0, map->m_Show_Right = 4, map->m_Show_Top = -4, map->m_Show_Bottom = 0;
  std::vector<int> drawn;
  // The rectangle spans x 0 to 4 and y -4 to 0. Role 0 lies outside and is drawn regardless, role
  // 2 fails on x (5 > 4) and role 3 on y (-5 < -4). Role 4 sits exactly on the corner and passes,
  // so the edges count as inside.
  const glm::vec3 at[] = {{9, -9, 0}, {1, -1, 0}, {5, -1, 0}, {1, -5, 0}, {4, -4, 0}};
  for (int i = 0; i < 5; ++i) {
    Role_3d_base* r = manager->AddRole3dBase();
    r->SetMainID(1);
    r->SetPos(at[i]);
    r->CreateManPicShow()->SetUpdateAction(nullptr, [&drawn, i](int32_t) { drawn.push_back(i); }, nullptr);
  }
  manager->GetNpc(0)->SetPos(glm::vec3(2, -2, 0));
  manager->GetNpc(0)->GetManPicShow()->SetUpdateAction(nullptr, [&drawn](int32_t) { drawn.push_back(100); }, nullptr);
  manager->Role_Manager_Update(false);
  // 100 marks the NPC, which is drawn after the players.
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 4, 100}));
}

TEST_F(Role_ManagerTest, GivenPathsStartOnlyForIdleNpcsButAlwaysRestartForPlayers) {
  MapManager::m_nowMap.Height = 480;
  Role_3d_base* player = manager->AddRole3dBase();
  Role_3d_base* npc = manager->GetNpc(2);
  for (Role_3d_base* r : {player, npc}) {
    r->SetMainID(9);
    r->SetPos(glm::vec3(1, -1, 0));
  }
  const int kinds[] = {1, 2};
  const int idx[] = {0, 2};
  for (int k = 0; k < 2; ++k) {
    manager->ClearMovePath(kinds[k], idx[k]);
    manager->AddMovePos(kinds[k], idx[k], glm::vec3(2, -1, 0));
    manager->AddMovePos(kinds[k], idx[k], glm::vec3(2, -2, 0));
    manager->AddMovePos(kinds[k], idx[k], glm::vec3(1, -2, 0));
    manager->StartMove(kinds[k], idx[k]);
  }
  EXPECT_EQ(npc->m_goal_pos, glm::vec3(2, -1, 0));
  manager->StartMove(2, 2);
  EXPECT_EQ(npc->m_goal_pos, glm::vec3(2, -1, 0)) << "a walking NPC keeps its segment";
  // No time has passed since the first start, so the player still stands at (1, -1) and gives up
  // its segment to (2, -1) unfinished. Each start that is accepted takes the next point from the
  // store.
  manager->StartMove(1, 0);
  EXPECT_EQ(player->m_goal_pos, glm::vec3(2, -2, 0)) << "a player restarts from the next stored point";
}

TEST_F(Role_ManagerTest, RolesWithoutAnIdNeverWalk) {
  MapManager::m_nowMap.Height = 480;
  Role_3d_base* r = manager->AddRole3dBase();
  r->SetPos(glm::vec3(1, -1, 0));
  r->AddMovePos({2, -1, 0});
  // With the goal set by hand the role has a path, a goal and a map height, so the missing id is
  // what holds it back. In 300 ms it would otherwise have left x = 1.
  r->m_goal_pos = {2, -1, 0};
  clock().Advance(0.3);
  manager->Role_Manager_Moving_Update();
  EXPECT_FLOAT_EQ(r->RolePos().x, 1.0f);
}

// A target deep inside blocked ground, where no probe of the target search
// up to offset 19 finds a walkable cell: the search runs out and the move
// answers false without a path search. A blocked target next to walkable
// ground is moved there and walked to.
TEST_F(Role_ManagerTest, TargetsTheSearchCannotPlaceAnswerFalse) {
  // Columns 10 to 39 are blocked. From column 36 the nearest walkable column is 9, 27 cells away
  // and beyond the largest offset of 19; from column 11 it is only 2 away.
  const std::string row = std::string(10, '.') + std::string(30, '#');
  test::LoadGrid({row, row, row, row, row});
  Role_3d_base* r = manager->AddRole3dBase();
  r->SetMainID(1);
  r->SetPos(24, 24);
  glm::vec3 target = MapManager::MapGridToWorld(36, 2);
  EXPECT_FALSE(manager->RoleStartMove(0, target, false, false));
  EXPECT_FALSE(manager->RoleStartMove(0, target, false, true));
  EXPECT_EQ(r->m_findPathCount, 0);
  // RoleStartMove takes the target by reference and writes the chosen cell back, so a caller can't
  // count on it staying as given.
  glm::vec3 nearWall = MapManager::MapGridToWorld(11, 3);
  EXPECT_TRUE(manager->RoleStartMove(0, nearWall, false, true));
  EXPECT_EQ(MapManager::WorldToMapGridAbs(nearWall), (sMapPos{9, 3})) << "moved to the walkable cell the search chose";
  EXPECT_EQ(r->m_findPathCount, 1);
  // The answer is 2 for the role's own cell, 1 for another walkable cell and 0 for a blocked one.
  // The role is still in cell (1, 1), from pixel 24 / 16, because no walking update has run since
  // the move was started.
  EXPECT_EQ(manager->MoveGridCheck(0, MapManager::MapGridToWorld(1, 1)), 2);
  EXPECT_EQ(manager->MoveGridCheck(0, MapManager::MapGridToWorld(4, 1)), 1);
  EXPECT_EQ(manager->MoveGridCheck(0, MapManager::MapGridToWorld(36, 2)), 0);
}

}  // namespace
}  // namespace orv
