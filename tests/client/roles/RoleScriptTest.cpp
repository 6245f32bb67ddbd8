// SPDX-License-Identifier: MIT
// The role manager and the role objects driven from a script.
#include <gtest/gtest.h>

#include "RoleTestMaps.h"
#include "client/roles/Role_3d_base.h"
#include "client/roles/Role_Manager.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/RawImage.h"
#include "support/ScriptTests.h"

namespace orv {
namespace {

// Runs Lua chunks against the role classes, then checks the results from C++ or from a further
// chunk. Globals carry state between the chunks of a test: the stop callback sets Stopped while
// C++ drives the role updates, and the second chunk reads it. Locals end with their chunk, so the
// role is fetched again by index.
class RoleScriptTest : public test::LuaStateTest {};

TEST_F(RoleScriptTest, AScriptPlacesWalksAndHooksRoles) {
  // Column 4 holds '#' in rows 1 and 2, so the goal cell (7, 1) shares its row with one whether
  // rows count from the top or the bottom.
  test::LoadGrid({
      "..........",
      "....#.....",
      "....#.....",
      "..........",
  });
  // 42 is an ID and 0 the index it maps to; an unknown ID gives -1 and an index out of range gives
  // nil. SetRolePos divides by 100 and negates y, so (40, 24) becomes (0.4, -0.24). The table
  // passed with a callback is unpacked into its parameters, so { "x", "y" } yields "xy".
  Run(R"(
    local m = Role_Manager.instance
    m:Initialize()
    local role = m:AddRole3dBase()
    role:SetMainID(42)
    assert(m.RoleArrayCount == 1 and m:GetRoleIdx(42) == 0 and m:GetRoleIdx(7) == -1)
    assert(m:GetRole(-1) == nil and m:GetRole(1) == nil and m:GetPet(30) == nil)
    local far = m:GetRoleScreenPos(eRole_Kind.eRole_Kind_Npc, 31)
    assert(far.x == 1 and far.y == 1 and far.z == 1)
    m:SetRolePos(0, 40, 24)
    assert(math.abs(role.RolePos.x - 0.4) < 1e-6 and math.abs(role.RolePos.y + 0.24) < 1e-6)
    assert(Role_3d_base.get_drct(1, 0, 0, 0) == eDirection.right)

    Stopped = nil
    m:SetStopMoveCallBack(eRole_Kind.eRole_Kind_Role, 0, function(tag) Stopped = tag end, { "home" })
    local ok, target = m:RoleStartMove(0, MapManager.MapGridToWorld(7, 1), false, true)
    assert(ok and role.bMoving and role.FindPathCount == 1, "walking")
    assert(role:GetFindPathGoal().x == target.x)

    Clicked = nil
    m:RoleMouseClickSet(eRole_Kind.eRole_Kind_Role, 0, function(a, b) Clicked = a .. b end, { "x", "y" })
    role:MouseDown()
    assert(Clicked == "xy")
    m.roleUpdateCostLimit = 0.5
    Role_Manager.cFlo_Walk_Add = 0.004
  )");
  Role_Manager* m = Role_Manager::instance();
  EXPECT_FLOAT_EQ(m->roleUpdateCostLimit, 0.5f);
  // The clock has to advance before each update for the role to progress. The cap of 100 steps
  // keeps a stuck role from hanging the test; the bMoving assert below then fails.
  for (int i = 0; i < 100 && m->GetRole(0)->IsMoving(); ++i) {
    clock().Advance(0.03);
    m->Role_Manager_Moving_Update();
  }
  Run(R"(
    local role = Role_Manager.instance:GetRole(0)
    assert(not role.bMoving and Stopped == "home", "arrived and called back with its argument")
    local cell = MapManager.WorldToMapGridAbs(role.RolePos)
    assert(cell.x == 7 and cell.y == 1)
  )");
}

// The portrait image shown in raw images through the role manager.
TEST_F(RoleScriptTest, ThePortraitShowsInRawImages) {
  // The render target is set before ClearData, and the last assert requires it to survive that
  // call.
  Run(R"(
    local m = Role_Manager.instance
    m:Initialize()
    local r2 = GameObject.New("portrait"):AddComponent("Role_2d_base")
    m.m_Role_2d_base = r2
    local canvas = GameObject.New("ui")
    local front = GameObject.New("front"):AddComponent("RawImage")
    local head = GameObject.New("head"):AddComponent("RawImage")
    m:SetRole2dRawRender(front)
    m:Draw2DBigHead(head)
    r2:ClearData()
    r2:Sed2dPicRawdata()
    assert(m.m_Role_2d_base == r2 and r2.m_Role2D_render == front)
  )");
  // Raw images have no texture property for scripts yet: look natively.
  auto* front = engine::GameObject::Find("front")->GetComponent<engine::RawImage>();
  auto* head = engine::GameObject::Find("head")->GetComponent<engine::RawImage>();
  // ASSERT ends the test on a null pointer, so the dereferences below are not reached.
  ASSERT_TRUE(front && head);
  ASSERT_TRUE(front->texture() && head->texture());
  EXPECT_EQ(front->texture()->width(), 384);
  EXPECT_EQ(front->texture()->height(), 620);
  EXPECT_EQ(head->texture()->width(), 184);
}

// What a script needs to give world objects pointer events: a raycaster
// beside the camera, a box collider sized by the script.
TEST_F(RoleScriptTest, ScriptsAddCollidersAndRaycasters) {
  // An eventMask of -1 has every bit set, so the default excludes no layer.
  Run(R"(
    local go = GameObject.New("box")
    local box = go:AddComponent("BoxCollider")
    box.size = Vector3.New(2, 3, 0)
    box.center = Vector3.New(0.5, 0, 0)
    assert(box.size.x == 2 and box.size.y == 3 and box.center.x == 0.5)
    local cam = GameObject.New("cam")
    cam:AddComponent("Camera")
    local r = cam:AddComponent("PhysicsRaycaster")
    assert(r ~= nil and r.eventMask == -1)
  )");
}

}  // namespace
}  // namespace orv
