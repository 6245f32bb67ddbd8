// SPDX-License-Identifier: MIT
// Role objects: walking by elapsed ticks, facing, depth, and the move and
// stop commands the main role sends to the game server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "../net/NetTestSupport.h"
#include "RoleTestMaps.h"
#include "client/map/MapManager.h"
#include "client/net/OrvNetwork.h"
#include "client/roles/Role_3d_base.h"
#include "client/roles/Role_Manager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "support/TestEngine.h"

namespace orv {
namespace {

class Role_3d_baseTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    // Off the millisecond boundaries, so that sums of steps floor to the
    // tick they are meant to reach.
    clock().Advance(0.0000001);
    manager = Role_Manager::instance();
    manager->Initialize();
    role = manager->AddRole3dBase();
    role->SetMainID(1);
  }
  // One walking step of every role after `ms` milliseconds.
  void Step(int ms = 30) {
    clock().Advance(ms / 1000.0);
    manager->Role_Manager_Moving_Update();
  }
  Role_Manager* manager = nullptr;
  Role_3d_base* role = nullptr;
};

TEST_F(Role_3d_baseTest, get_drctGivesTheSectorCentredOnEachDirection) {
  struct Case {
    float gx, gy;
    int32_t dir;
  } cases[] = {
      {0, 1, top},           {1, 1, right_top},   {1, 0, right},     {1, -1, right_under}, {0, -1, under},
      {-1, -1, left_under},  {-1, 0, left},       {-1, 1, left_top}, {0, 0, left_top},     {1, 0.3f, right},
      {0.3f, 1, top},        {1, 0.5f, right_top}, {-0.3f, -1, under},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Role_3d_base::get_drct(2 + c.gx, -3 + c.gy, 2, -3), c.dir) << "goal offset (" << c.gx << ", " << c.gy << ")";
  EXPECT_EQ(Role_3d_base::line_aa(10, 1), 30000);
  EXPECT_EQ(Role_3d_base::line_bb(0, 0), 0);
  EXPECT_EQ(Role_3d_base::line_cc(-5, 1), -30000);
}

TEST_F(Role_3d_baseTest, DepthFollowsTheFootOnTheMapAndIsZeroWithoutAMapHeight) {
  EXPECT_EQ(Role_3d_base::CalZpos(-1.0f), 0.0f);
  MapManager::m_nowMap.Height = 400;
  EXPECT_NEAR(Role_3d_base::CalZpos(0.32f), 1.1f, 1e-6f);
  EXPECT_NEAR(Role_3d_base::CalZpos(-3.68f), 0.0f, 1e-6f);
  role->SetPos(100, 200);
  EXPECT_NEAR(role->RolePos().x, 1.0f, 1e-6f);
  EXPECT_NEAR(role->RolePos().y, -2.0f, 1e-6f);
  EXPECT_NEAR(role->RolePos().z, Role_3d_base::CalZpos(-2.0f), 1e-6f);
}

// A given path of two segments: 1 world unit right (500 ms) then 0.6 down
// (300 ms). Steps come every 30 ms from the start. The first segment ends at
// the first step at or after 500 ms (510); the second is timed from the step
// before that (480), so it arrives at 780 and the role stands at its goal at
// the step of 780.
TEST_F(Role_3d_baseTest, AGivenPathIsWalkedByElapsedTicksFacingEachSegment) {
  MapManager::m_nowMap.Height = 480;
  role->SetPos(glm::vec3(1, -1, 0));
  role->ClearMovePath();
  role->AddMovePos({2, -1, 0});
  role->AddMovePos({2, -1.6f, 0});
  role->StartMove();
  const int32_t t0 = engine::Time::TickCount();
  EXPECT_EQ(role->m_Dir, right);
  EXPECT_EQ(role->m_NowAct, Action_Walk);
  EXPECT_EQ(role->m_NeedTime, static_cast<int32_t>(std::floor(1.0f / 0.002f)));
  EXPECT_EQ(role->m_ArriveTime, t0 + role->m_NeedTime);

  for (int i = 0; i < 16; ++i) Step();  // 480 ms
  EXPECT_LT(role->RolePos().x, 2.0f);
  EXPECT_NEAR(role->RolePos().x, 1.0f + 0.96f, 0.002f) << "0.002 units a millisecond";
  EXPECT_EQ(role->m_Dir, right);
  Step();  // 510: the first segment ends and the second starts
  EXPECT_EQ(role->m_Dir, under);
  EXPECT_EQ(role->m_ArriveTime, t0 + 480 + 300);
  EXPECT_FLOAT_EQ(role->m_pregoal_pos.x, 2.0f);
  for (int i = 0; i < 8; ++i) Step();  // 750
  EXPECT_TRUE(role->IsMoving());
  EXPECT_GT(role->RolePos().y, -1.6f);
  Step();  // 780: at the goal, the path is exhausted
  EXPECT_FLOAT_EQ(role->RolePos().x, 2.0f);
  EXPECT_FLOAT_EQ(role->RolePos().y, -1.6f);
  EXPECT_FALSE(role->IsMoving());
  EXPECT_EQ(role->m_goal_pos, glm::vec3(0));
  EXPECT_EQ(role->m_NowAct, Action_Rest);
  EXPECT_NEAR(role->RolePos().z, Role_3d_base::CalZpos(-1.6f), 1e-6f);
}

TEST_F(Role_3d_baseTest, SegmentEdgeCases) {
  MapManager::m_nowMap.Height = 480;
  // Shorter than a millisecond of walking: finished at once.
  role->SetPos(glm::vec3(1, -1, 0));
  role->AddMovePos({1.001f, -1, 0});
  role->StartMove();
  EXPECT_EQ(role->m_NeedTime, 0);
  EXPECT_FALSE(role->IsMoving());
  EXPECT_FLOAT_EQ(role->RolePos().x, 1.001f);

  // Nearly straight right with a little down: y reaches its goal before the
  // segment's time is up and stays there while x walks on.
  role->ClearMovePath();
  role->SetPos(glm::vec3(1, -1, 0));
  role->AddMovePos({2, -1.004f, 0});
  role->StartMove();
  Step(400);
  EXPECT_TRUE(role->IsMoving());
  EXPECT_LT(role->RolePos().x, 2.0f);
  EXPECT_GE(role->RolePos().y, -1.004f);

  // Without a map height the role does not move and its depth is 0.
  MapManager::m_nowMap.Height = 0;
  role->ClearMovePath();
  role->StopMove(false);
  role->SetPos(glm::vec3(1, -1, 0));
  role->AddMovePos({2, -1, 0});
  role->StartMove();
  Step(1000);
  EXPECT_FLOAT_EQ(role->RolePos().x, 1.0f);
  EXPECT_EQ(role->RolePos().z, 0.0f);
}

TEST_F(Role_3d_baseTest, ActionChangesCallTheHookWithTheOldActionStillSet) {
  std::vector<int32_t> seen;
  role->m_ActChangeCallback = lua::Callback([&](const lua::Args&) { seen.push_back(role->m_NowAct); });
  role->Role3dSetAct(Action_Rest);  // unchanged: nothing
  EXPECT_TRUE(seen.empty());
  role->Role3dSetAct(Action_Walk);
  role->m_bShow_SetAct = true;
  role->Role3dSetAct(Action_Walk);  // forced
  EXPECT_EQ(seen, (std::vector<int32_t>{Action_Rest, Action_Walk}));
}

TEST_F(Role_3d_baseTest, SetNpcIdClearsTheRoleShowingAnotherNpc) {
  Role_3d_base* npc = manager->GetNpc(3);
  ASSERT_NE(npc, nullptr);
  MapManager::m_nowMap.Height = 480;
  npc->SetNpcId(5, false);
  npc->SetPos(glm::vec3(1, -1, 0));
  npc->ShowRole3d();
  EXPECT_TRUE(npc->m_bSee);
  npc->SetNpcId(6, false);
  EXPECT_EQ(npc->show_id, 6);
  EXPECT_FALSE(npc->m_bSee);
  EXPECT_EQ(npc->RolePos(), Role_Manager::cDefualtPos);
}

// The main role walks round a wall to a clicked cell over a real connection
// to the game-server simulator, which logs what it receives: one move target
// (4/1, the clicked point in map pixels) when the walk starts and one stop
// position (4/2, where the role stands) when it ends.
TEST_F(Role_3d_baseTest, TheSimulatorReceivesExactlyTheMoveAndTheStop) {
  test::LoadGrid({
      "..........",
      "....#.....",
      "....#.....",
      "....#.....",
      "..........",
  });
  test::GameSimProcess sim({"--port", "0", "--once"});
  ASSERT_NE(sim.port(), 0);
  OrvNetwork::Connect("127.0.0.1", sim.port());
  ASSERT_TRUE(test::WaitFor([&] { return OrvNetwork::instance()->Status() == ENetStatus::Connected; },
                            [&] { runFrames(1); }));
  role->m_bMainRole = true;
  role->SetPos(40, 40);  // cell (2, 2)
  glm::vec3 target = MapManager::MapToWorld(120, 40);  // cell (7, 2), behind the wall
  ASSERT_TRUE(manager->RoleStartMove(0, target, true, true));
  int steps = 0;
  while (role->IsMoving() && steps++ < 200) Step();
  ASSERT_FALSE(role->IsMoving());
  const glm::vec3 end = role->RolePos();
  EXPECT_EQ(MapManager::WorldToMapGridAbs(end), (sMapPos{7, 2}));

  const sMapPos sent = MapManager::WorldToMap(target);
  const auto hex = [](int x, int y) {
    char b[16];
    std::snprintf(b, sizeof b, "%02x%02x%02x%02x", x & 0xFF, x >> 8, y & 0xFF, y >> 8);
    return std::string(b);
  };
  const int sx = static_cast<int>(std::trunc(end.x / 0.01f)), sy = static_cast<int>(std::trunc(-end.y / 0.01f));
  ASSERT_TRUE(sim.WaitLine("recv 1 main=4 sub=2"));
  OrvNetwork::Reset();
  ASSERT_TRUE(sim.WaitLine("disconnect 1"));
  std::vector<std::string> recv;
  for (const auto& l : sim.Lines())
    if (l.rfind("recv 1 ", 0) == 0) recv.push_back(l);
  ASSERT_EQ(recv.size(), 2u);
  EXPECT_EQ(recv[0], "recv 1 main=4 sub=1 len=4 payload=" + hex(sent.x, sent.y));
  EXPECT_EQ(recv[1], "recv 1 main=4 sub=2 len=4 payload=" + hex(sx, sy));
  EXPECT_EQ(sent.x / 16, 7);
  EXPECT_EQ(sx / 16, 7);
  EXPECT_EQ(sim.Wait(), 0);
}

}  // namespace
}  // namespace orv
