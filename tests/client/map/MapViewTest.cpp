// SPDX-License-Identifier: MIT
// MapManager's camera, rectangles and input: the clamp at the four edges and
// on maps smaller than the view, the draw and show rectangles, the camera
// size, click to move with the marker, and the pointer routing through the
// room hooks, natively and from a script.
#include <gtest/gtest.h>

#include "client/map/MapManager.h"
#include "client/map/MapRoleLink.h"
#include "client/map/RoomManager.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/LineRenderer.h"
#include "engine/platform/Input.h"
#include "support/ScriptTests.h"

using namespace orv;

namespace {

// The main role as the map sees it: a component on its own object.
class FakeRole final : public engine::Component {
 public:
  glm::vec3 goal{0};
  bool main = false;
};

class MapViewTest : public test::LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    auto* camObj = engine::GameObject::Create("Main Camera");
    cam = camObj->AddComponent<engine::Camera>();
    cam->setAspect(16.0f / 9.0f);
    cam->setOrthographicSize(2.8f);
    role = engine::GameObject::Create("role")->AddComponent<FakeRole>();
    MapRoleLink::Get().MainRole = [this] { return role; };
    MapRoleLink::Get().TargetFixPox = [](engine::Component*) { return glm::vec2(0.05f, -0.1f); };
    MapRoleLink::Get().SetMainRole = [](engine::Component* c, bool v) { static_cast<FakeRole*>(c)->main = v; };
    MapRoleLink::Get().SetPos = [](engine::Component* c, uint16_t x, uint16_t y) {
      c->transform()->setPosition(MapManager::MapToWorld(x, y));
    };
    MapRoleLink::Get().RoleStartMove = [this](int32_t idx, glm::vec3& target, bool send, bool once) {
      moves.push_back({idx, target, send, once});
      target = MapManager::MapGridToWorld(MapManager::WorldToMapGridAbs(target).x, MapManager::WorldToMapGridAbs(target).y);
      return moveAnswer;
    };
    MapManager::LoadAllMapData("1,3200,2400,200,150\n2,800,400,50,25\n3,901,400,57,25\n100000005,640,400,40,25");
    map = MapManager::instance();
    map->InitializeObj();
  }
  void Select(const std::string& id) {
    ASSERT_TRUE(MapManager::SelectMap(id));
    map->ReSetCameraOrthographicSize();
  }
  glm::vec3 CameraAt(glm::vec3 rolePos) {
    map->CaluCarmaraPos(rolePos, true);
    return cam->transform()->position();
  }
  struct Move {
    int32_t idx;
    glm::vec3 target;
    bool send, once;
  };
  engine::Camera* cam = nullptr;
  FakeRole* role = nullptr;
  MapManager* map = nullptr;
  std::vector<Move> moves;
  bool moveAnswer = true;
};

TEST_F(MapViewTest, CameraIsClampedAtTheFourEdgesAndCentredOnSmallMaps) {
  Select("1");  // 32 x 24 world units, view 9.956 x 5.6
  ASSERT_NEAR(map->m_View_Height, 5.6f, 1e-5);
  const float hw = map->m_View_Width * 0.5f, hh = map->m_View_Height * 0.5f;
  struct Case {
    glm::vec3 role;
    glm::vec3 camera;
  } cases[] = {
      {{10, -10, 0}, {10, -10, 0}},            // inside: follows
      {{0.5f, -10, 0}, {hw, -10, 0}},          // left edge
      {{31.9f, -10, 0}, {32 - hw, -10, 0}},    // right edge
      {{10, -0.2f, 0}, {10, -hh, 0}},          // top edge
      {{10, -23.9f, 0}, {10, hh - 24, 0}},     // bottom edge
      {{-5, 5, 0}, {hw, -hh, 0}},              // off the top-left corner
  };
  for (const auto& c : cases) {
    const glm::vec3 at = CameraAt(c.role);
    EXPECT_NEAR(at.x, c.camera.x, 1e-5) << c.role.x << "," << c.role.y;
    EXPECT_NEAR(at.y, c.camera.y, 1e-5) << c.role.x << "," << c.role.y;
  }
  // The same position again computes nothing unless forced.
  EXPECT_FALSE(map->CaluCarmaraPos({-5, 5, 0}, false));
  EXPECT_TRUE(map->CaluCarmaraPos({-5, 5, 0}, true));

  // Draw rectangle in map pixels, show rectangle in world units, from the camera at (10, -10).
  CameraAt({10, -10, 0});
  const int32_t pw = static_cast<int32_t>(map->m_View_Width * 100) / 2, ph = 560 / 2;
  EXPECT_EQ(map->m_half_View_Pix_H, ph);
  EXPECT_EQ(map->m_Draw_Left, 1000 - pw - 128);
  EXPECT_EQ(map->m_Draw_Right, 1000 + pw + 256);
  EXPECT_EQ(map->m_Draw_Top, 1000 - ph - 128);
  EXPECT_EQ(map->m_Draw_Bottom, 1000 + ph + 256);
  EXPECT_NEAR(map->m_Show_Left, 10 - 2 * map->m_Camera_Width, 1e-5);
  EXPECT_NEAR(map->m_Show_Top, -10 - 2 * 2.8f, 1e-5);
  EXPECT_NEAR(map->m_Half_View_Width, map->m_View_Height * 0.5f, 1e-6) << "stored crosswise";

  // A map smaller than the view keeps the camera on its centre.
  Select("2");
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 2.25f);
  for (glm::vec3 p : {glm::vec3(0.1f, -0.1f, 0), glm::vec3(7.9f, -3.9f, 0)}) {
    const glm::vec3 at = CameraAt(p);
    EXPECT_NEAR(at.x, 4.0f, 1e-6);
    EXPECT_NEAR(at.y, -2.0f, 1e-6);
  }
  // Camera size: wider than 900 pixels, or a room map.
  Select("3");
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 2.8f);
  Select("100000005");
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 2.8f);
}

TEST_F(MapViewTest, BlockGridDrawingHasTheCellLinesAndACrossPerBlockedCell) {
  Select("2");  // 50 x 25 cells
  MapManager::m_BlockAy().assign(50 * 25, 0);
  for (int i : {3 + 2 * 50, 4 + 2 * 50, 9 + 9 * 50}) MapManager::m_BlockAy()[static_cast<size_t>(i)] = 1;
  map->m_bShow_Block = true;
  map->MapManager_Update(true);
  ASSERT_TRUE(map->m_BlockLines);
  std::vector<engine::LineRenderer*> lines;
  for (engine::Transform* t : map->m_BlockLines->transform()->children())
    lines.push_back(t->gameObject()->GetComponent<engine::LineRenderer>());
  ASSERT_EQ(lines.size(), 6u) << "rows, columns, and two diagonal strips for each of the two runs";
  EXPECT_EQ(lines[0]->positionCount(), 2 * 25);
  EXPECT_EQ(lines[1]->positionCount(), 2 * 50);
  EXPECT_EQ(lines[2]->positionCount(), 4) << "the run of cells (3, 2) and (4, 2)";
  EXPECT_NEAR(lines[2]->GetPosition(0).x, 0.48f, 1e-5);
  EXPECT_NEAR(lines[2]->GetPosition(0).y, -0.32f, 1e-5);
  EXPECT_NEAR(lines[2]->GetPosition(1).y, -0.48f, 1e-5);
  EXPECT_EQ(lines[2]->startColor.r, 1.0f);
  map->m_bShow_Block = false;
  map->MapManager_Update(true);
  EXPECT_FALSE(map->m_BlockLines);
}

TEST_F(MapViewTest, ClickMovesTheMainRoleUnlessTheRoomTakesItAndPointerEventsReachTheScript) {
  Select("1");
  EXPECT_TRUE(role->main);
  auto* flag = engine::GameObject::Create("flag");
  flag->SetActive(false);
  map->TargetPositionFlag = flag;
  map->CaluCarmaraPos({10, -10, 0}, true);

  // A click at the screen centre is the camera's position.
  const auto size = glm::vec2(cam->pixelWidth(), cam->pixelHeight());
  engine::Input::SetMousePosition(size * 0.5f);
  MapManager::DoMouseClick();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].idx, 0);
  EXPECT_NEAR(moves[0].target.x, 10, 1e-3);
  EXPECT_NEAR(moves[0].target.y, -10, 1e-3);
  EXPECT_TRUE(moves[0].send && moves[0].once);
  ASSERT_TRUE(map->TargetPositionFlagActive());
  // The marker sits on the moved target, corrected by the role's offset.
  const glm::vec3 cellCentre = MapManager::MapGridToWorld(62, 62);
  EXPECT_NEAR(flag->transform()->position().x, cellCentre.x + 0.05f, 1e-5);
  EXPECT_NEAR(flag->transform()->position().y, cellCentre.y - 0.1f, 1e-5);
  EXPECT_FLOAT_EQ(flag->transform()->position().z, 0.9f);

  // A drag hides it; a failed move shows nothing.
  map->DoMouseDrag();
  EXPECT_FALSE(map->TargetPositionFlagActive());
  moveAnswer = false;
  MapManager::DoMouseClick();
  EXPECT_FALSE(map->TargetPositionFlagActive());
  moveAnswer = true;

  // From a script: the room's click hook consumes the click; press, drag and
  // release go to the room first and then to the map's functions; losing
  // focus while pressed releases once.
  Run(R"(
    events = {}
    local room = MapManager.instance.RoomManagerInstance
    assert(room.ObstacleSideLength == 16)
    room:Entry(function() events[#events + 1] = "room down" end,
               function() events[#events + 1] = "room drag" end,
               function() events[#events + 1] = "room up" end,
               function() events[#events + 1] = "room click"; return true end)
    MapManager.SetMouseDown(function() events[#events + 1] = "down" end)
    MapManager.SetMouseUp(function() events[#events + 1] = "up" end)
    MapManager.SetMouseDrag(function() events[#events + 1] = "drag" end)
    MapManager.DoMouseClick()
    local m = MapManager.instance
    m:DoMouseDown()
    m:DoMouseDrag()
  )");
  EXPECT_EQ(moves.size(), 2u) << "the room took the click";
  map->OnApplicationFocus(false);
  map->OnApplicationFocus(false);
  Run(R"(
    assert(table.concat(events, ",") == "room click,room down,down,room drag,drag,room up,up", table.concat(events, ","))
    MapManager.instance.RoomManagerInstance:Leave()
    local ok, goal = MapManager.instance:RoleMoveTo(Vector3(1, -1, 0))
    assert(ok and math.abs(goal.x - 1.04) < 1e-5, tostring(goal.x))
    assert(MapManager.instance.TargetPositionFlagActive)
    assert(MapManager.GetMapLoackName == "map_lock_1")
    local p = MapManager.instance:GetElementPos(3)
    assert(p.x == 0 and p.y == 0)
  )");
  EXPECT_EQ(moves.size(), 3u);
}

}  // namespace
