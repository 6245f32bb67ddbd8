// SPDX-License-Identifier: MIT
// Map elements and event doors: the carried-forward animation flags, bad
// list lines and info files, one-shot and looping steps, depth by level,
// doors at the change points of the door map with their looks, the arrival
// check and the transfer button's rebound entries.
#include <gtest/gtest.h>

#include "client/map/MapBuilder.h"
#include "client/map/MapManager.h"
#include "client/map/MapRoleLink.h"
#include "client/map/Map_Element.h"
#include "client/map/Map_Element_Base.h"
#include "client/map/Map_Event_Door.h"
#include "client/net/DataReader.h"
#include "client/story/EventTableJson.h"
#include "client/story/EventTables.h"
#include "client/ui/UIEvent.h"
#include "engine/core/GameObject.h"
#include "luabind/State.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"
#include "support/TestEngine.h"

using namespace orv;

namespace {

// Drives map elements and event doors directly with records and blank textures made in memory, so
// no bundles or drawing are needed. Elements go through record, frame list and texture delivery
// before they are stepped; doors go from JSON change points through the event tables to placed
// pictures, which then report arrivals and rebind buttons. Both read the static current map, whose
// height scales their depth, so it is set before anything is placed. Script callbacks are tried
// first as native functions and then as Lua functions, since the button binding needs a function
// that returns a value.
class MapElementTest : public test::EngineTest {
 protected:
  // Takes an element through its whole load: record, one info entry per frame, texture request,
  // then each frame handed over by index as the loader would do. The 20 x 40 size of the textures
  // is what the placement and depth checks count on.
  Map_Element_Base* Element(const sMapElement& rec, int frames) {
    auto* e = engine::GameObject::Create("e")->AddComponent<Map_Element_Base>();
    e->LoadElementData("7", rec);
    std::vector<sElementInfo> info(static_cast<size_t>(frames));
    e->SetElementInfo(info);
    e->LoadEleTexture();
    for (int i = 0; i < frames; ++i) e->OnFrame(i, engine::Texture::Create(20, 40));
    return e;
  }
};

TEST_F(MapElementTest, ListFlagsCarryForwardAndBadLinesAreLeftOut) {
  // The fields are name, x, y, level, start frame and flag. A flag of 1 turns the animation on and
  // 3 also turns looping on; a later 0 turns neither off, so "d" still animates after "c" and "g"
  // still loops after "f". "short" has too few fields and "e" has no number for x, which leaves
  // six of the eight lines.
  const auto list = Map_Element::ParseElementList(
      "a,1,2,0,0,0\r\nb,1,2,1,0,0\nc,1,2,1,0,1\nd,1,2,1,0,0\nshort,1,2\ne,x,2,1,0,0\nf,1,2,1,0,3\ng,1,2,2,5,0\n");
  ASSERT_EQ(list.size(), 6u);
  struct Want {
    const char* name;
    bool ani;
    int autoFrame;
  } want[] = {{"a", false, 0}, {"b", false, 0}, {"c", true, 0}, {"d", true, 0}, {"f", true, 1}, {"g", true, 1}};
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].AniName, want[i].name);
    EXPECT_EQ(list[i].AniSwitch, want[i].ani) << want[i].name;
    EXPECT_EQ(list[i].AutoFrame, want[i].autoFrame) << want[i].name;
  }
  EXPECT_EQ(list[5].StartFrame, 5);
  EXPECT_EQ(list[5].Level, 2);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "SetElementList line Error !! line:short,1,2"));
  EXPECT_TRUE(Map_Element::ParseElementList("  \n ").empty());

  // Info files: a whole one reads back; one cut anywhere throws and changes nothing.
  std::vector<sElementInfo> frames(2);
  frames[0].EleName = "mill_01";
  frames[0].SortAdd = -7;
  frames[0].DrawFlag = 2;
  frames[1].EleName = "mill_02";
  // The bytes come from the map tool's own writer, so this round trip breaks when writer and
  // reader disagree on the layout.
  const auto bytes = MapBuilder::ElementInfoBytes(frames);
  std::vector<sElementInfo> read;
  DataReader whole(bytes);
  Map_Element_Base::ReadElementInfo(whole, read);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].EleName, "mill_02");
  EXPECT_EQ(read[0].SortAdd, -7);
  EXPECT_EQ(read[0].DrawFlag, 2u);
  // The cuts cover an empty file, the first bytes and a file one byte short. The vector starts
  // with one entry, so a reader that filled it before it failed would be noticed.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{5}, bytes.size() - 1}) {
    std::vector<sElementInfo> kept(1);
    DataReader r(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    EXPECT_ANY_THROW(Map_Element_Base::ReadElementInfo(r, kept)) << cut;
    EXPECT_EQ(kept.size(), 1u);
  }
}

TEST_F(MapElementTest, StepsPlacementAndDepth) {
  MapManager::m_nowMap = {"7", 1000, 500, 63, 32};
  sMapElement rec;
  rec.Pos = {100, 200};
  rec.Level = 1;
  rec.AniSwitch = true;
  // One frame, animated: frame 0, and the animation ends at the first step.
  auto* one = Element(rec, 1);
  ASSERT_EQ(one->m_LoadState, Map_Element_Base::eEleLoadState::LoadOver);
  one->UpdateElement();
  EXPECT_FALSE(one->m_MapElement.AniSwitch);
  EXPECT_EQ(one->m_MapElement.FrameCount, 0);
  // Three frames, one-shot: ends on the last; looping: back to 0.
  auto* shot = Element(rec, 3);
  // Two steps lead from frame 0 to frame 2; the further steps show that a one-shot element stays
  // on its last frame.
  for (int i = 0; i < 4; ++i) shot->UpdateElement();
  EXPECT_EQ(shot->m_MapElement.FrameCount, 2);
  EXPECT_EQ(shot->m_ElementRenderer->sprite(), shot->m_Element_sprites[2]);
  rec.AutoFrame = 1;
  auto* loop = Element(rec, 3);
  // The steps go 1, 2 and back to 0, and the animation stays on.
  for (int i = 0; i < 3; ++i) loop->UpdateElement();
  EXPECT_EQ(loop->m_MapElement.FrameCount, 0);
  EXPECT_TRUE(loop->m_MapElement.AniSwitch);

  // Centred on its 20 x 40 rectangle; depth by level.
  const glm::vec3 p = loop->transform()->localPosition();
  // Half the size is added to the corner: 100 + 10 = 110 pixels and 200 + 20 = 220 pixels, at 0.01
  // units a pixel with y pointing down the map.
  EXPECT_NEAR(p.x, 1.10f, 1e-5);
  EXPECT_NEAR(p.y, -2.20f, 1e-5);
  // At level 1 the depth follows the lower edge: 1.1 * 260 / 500 = 0.572. An element further down
  // the map gets a smaller z. Levels 0 and 2 have fixed depths instead.
  EXPECT_NEAR(p.z, 1.1f * (500 - 200 - 40) / 500, 1e-6);
  for (auto [level, z] : {std::pair{0, 1.099f}, std::pair{2, 0.0f}}) {
    rec.Level = static_cast<uint8_t>(level);
    EXPECT_NEAR(Element(rec, 1)->transform()->localPosition().z, z, 1e-6) << level;
  }
  // A frame arriving after the element was cleared is dropped.
  auto* cleared = Element(rec, 2);
  cleared->ClearInfo();
  cleared->OnFrame(1, engine::Texture::Create(4, 4));
  EXPECT_TRUE(cleared->m_Element_sprites.empty());
}

// Gives each door test three change points on two scenes, a door component with its textures
// loaded, and the tables that LoadMapDoor reads.
class MapDoorTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MapManager::m_nowMap = {"7", 3200, 2400, 200, 150};
    // Change points: two on scene 1002 (looks 5 -> blue and 2 -> red), one elsewhere.
    nlohmann::json k2 = nlohmann::json::array(
        {{{"evt_id", 1}, {"evt_kind_base", 1}, {"evt_kind", 1}, {"screen_id", 1002}, {"screen_x1", 10},
          {"screen_y1", 20}, {"varw1", 5}, {"npc_id", 1003}},
         {{"evt_id", 2}, {"evt_kind_base", 1}, {"evt_kind", 1}, {"screen_id", 1009}, {"screen_x1", 1}},
         {{"evt_id", 3}, {"evt_kind_base", 1}, {"evt_kind", 1}, {"screen_id", 1002}, {"screen_x1", 40},
          {"screen_y1", 30}, {"varw1", 2}, {"npc_id", 1004}}});
    // Each event file is read, with an empty array for those other than k2, before Build is called
    // on the whole set.
    for (int i = 0; i < kEventFileCount; ++i) {
      const auto f = static_cast<EventFile>(i);
      DataReader r(EventTableJson::Build(f, f == EventFile::k2 ? k2 : nlohmann::json::array()));
      tables.Read(f, r);
    }
    ASSERT_TRUE(tables.Build());
    auto* go = engine::GameObject::Create("Map_Event_Door");
    door = go->AddComponent<Map_Event_Door>();
    door->Initialize();
    // Three looks get two frames each, which is why the door animation below returns to frame 0
    // after two steps.
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 2; ++j) door->LoadDoorSpiteTexture(k, engine::Texture::Create(8, 8));
    map = MapManager::instance();
    map->m_Show_Left = -100;
    map->m_Show_Right = 100;
    map->m_Show_Top = -100;
    map->m_Show_Bottom = 100;
  }
  EventTables tables;
  Map_Event_Door* door = nullptr;
  MapManager* map = nullptr;
};

TEST_F(MapDoorTest, DoorsStandAtTheChangePointsAndReportArrivals) {
  std::vector<int> reported;
  int cleared = 0;
  // The three callbacks report an arrival, ask for a door's button and announce that the doors
  // were cleared. They are set before the load because loading already calls the third.
  door->InitializeLuaAdapter(lua::Callback([&](const lua::Args& a) { reported.push_back(static_cast<int>(a[0].asNumber())); }),
                             {}, lua::Callback([&](const lua::Args&) { ++cleared; }));
  door->LoadMapDoor(1002, tables);
  EXPECT_EQ(cleared, 1);
  ASSERT_EQ(door->DoorCount(), 2);
  EXPECT_EQ(door->DoorInfo(0).PicKind, 0) << "varw1 5 gives the blue look";
  EXPECT_EQ(door->DoorInfo(1).PicKind, 2);
  const glm::vec3 d = door->AniPic(0)->transform()->position();
  // Change point (10, 20) in cells of 32 pixels gives 320 + 30 = 350 and 40 - 640 = -600 pixels,
  // so the door stands at 3.5, -6.0.
  EXPECT_NEAR(d.x, (32 * 10 + 30) * 0.01f, 1e-5);
  EXPECT_NEAR(d.y, (40 - 32 * 20) * 0.01f, 1e-5);
  EXPECT_NEAR(d.z, 1.1f * ((2400 + 40 - 640) - 100) / 2400, 1e-5);

  // 0.5 below the door triggers (the event slot of its change point); 0.4 does not.
  EXPECT_FALSE(map->IsTooNear(d - glm::vec3(0, 0.4f, 0)));
  EXPECT_FALSE(door->IsTooNear(d - glm::vec3(0.5f, 0.5f, 0)));
  // A sideways distance of 0.3 is still near while 0.5 is not. The two misses before it report
  // nothing, so exactly one arrival is recorded.
  EXPECT_TRUE(door->IsTooNear(d - glm::vec3(0.3f, 0.5f, 0)));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], 0) << "the first record's event slot";

  // Animation steps the frame and rebinds the button the script answers.
  auto* button = engine::GameObject::Create("button");
  // A scale other than 1 shows that a press sets 0.96 outright and that the release brings back
  // the button's own size.
  button->transform()->setLocalScale({2, 2, 1});
  auto* hub = button->AddComponent<UIEvent>();
  // This listener fails the test if it survives, because binding the door must replace the click
  // handler and not add to it.
  hub->SetListener(EventTriggerType::PointerClick, [](UIEvent&) { FAIL() << "replaced"; });
  std::vector<int> scenes;
  door->InitializeLuaAdapter({}, lua::Callback([&](const lua::Args& a) { scenes.push_back(static_cast<int>(a[2].asNumber())); }), {});
  // A native adapter cannot answer a button: script functions do (below through the binding).
  door->UpdateDoor();
  EXPECT_EQ(door->DoorInfo(0).PicFrame, 1);
  door->UpdateDoor();
  EXPECT_EQ(door->DoorInfo(0).PicFrame, 0) << "two frames loaded for the look";
  // Both doors ask for their button on each update, and the third argument is the target scene
  // taken from npc_id.
  EXPECT_EQ(scenes, (std::vector<int>{1003, 1004, 1003, 1004}));

  std::vector<glm::vec3> walks;
  MapRoleLink::Get().RoleStartMove = [&](int32_t idx, glm::vec3& t, bool, bool) {
    EXPECT_EQ(idx, 0);
    walks.push_back(t);
    return true;
  };
  lua::State state;
  state.Bind();
  state.Start();
  state.DoString("T = {}", "=test");
  state.SetTableField("T", "door", lua::Value(static_cast<engine::Object*>(door)));
  state.SetTableField("T", "button", lua::Value(static_cast<engine::Object*>(button)));
  // The script answers with a button for door 0 and with nil for door 1, so just the first door's
  // button is bound.
  state.DoString(R"(
    local door, button = T.door, T.button
    door:InitializeLuaAdapter(function(slot) end, function(i, t, scene) if i == 0 then return button end end, function() end)
    door:UpdateDoor()
    assert(door.DoorCount == 2)
  )", "=test");
  hub->CallEventDelegate(static_cast<int>(EventTriggerType::PointerDown));
  EXPECT_EQ(button->transform()->localScale(), glm::vec3(0.96f, 0.96f, 1));
  // This update binds the button again while it is shrunk. If it took the current scale as the
  // normal one, the release below would leave the button at 0.96.
  state.DoString("T.door:UpdateDoor()", "=test");  // still pressed at the next step
  hub->CallEventDelegate(static_cast<int>(EventTriggerType::PointerUp));
  EXPECT_EQ(button->transform()->localScale(), glm::vec3(2, 2, 1));
  hub->CallEventDelegate(static_cast<int>(EventTriggerType::PointerClick));
  ASSERT_EQ(walks.size(), 1u);
  // The click sends the role to a point 0.6 below the door, y = -6.6 here.
  EXPECT_NEAR(walks[0].y, d.y - 0.6f, 1e-5);

  // A new map clears the doors.
  door->LoadMapDoor(1009, tables);
  EXPECT_EQ(door->DoorCount(), 1);
  // The second picture object is kept from the previous map but loses its sprite, so no old door
  // stays visible.
  EXPECT_FALSE(door->AniPic(1)->sprite());
}

}  // namespace
