// SPDX-License-Identifier: MIT
// A map from its readable source to the screen: the map tool builds the
// files, they are bundled, and a script loads the map through the asset
// loader. The load completes once block grid, navigation, wallpaper pieces
// and elements are in; a path round the L-shaped wall of the block mask
// enters no blocked cell; invalid navigation data falls back to the grid;
// a short block file leaves the cells past its end walkable.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <nlohmann/json.hpp>

#include "client/core/FileHelper.h"
#include "client/map/MapBuilder.h"
#include "client/map/MapManager.h"
#include "client/map/MapWallPaper.h"
#include "client/map/Map_Element.h"
#include "client/map/Map_Element_Base.h"
#include "client/resources/OrvResource.h"
#include "engine/assets/BundleTable.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Resources.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"
#include "engine/nav/NavMesh.h"
#include "support/ScriptTests.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

// The L: a wall along row 10 from column 20 to 60 and down column 60 to row 25.
bool InWall(int x, int y) { return (y == 10 && x >= 20 && x <= 60) || (x == 60 && y >= 10 && y <= 25); }

class MapLoadTest : public test::LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    cam->setAspect(16.0f / 9.0f);
    cam->setOrthographicSize(2.8f);
    src = folders().root() / "mapsrc";
    stage = folders().root() / "stage";
    // 2176 x 480: split into 17 x 4 pieces (the last row 96 high); 136 x 30 cells.
    auto bg = engine::Texture::Create(2176, 480);
    Png(src / "bg.png", *bg);
    auto mask = engine::Texture::Create(136, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 136; ++x)
        mask->SetPixel(x, 29 - y, InWall(x, y) ? engine::Color(0, 0, 0, 1) : engine::Color(1, 1, 1, 1));
    Png(src / "blocks.png", *mask);
    Png(src / "mill_01.png", *engine::Texture::Create(32, 48));
    Png(src / "mill_02.png", *engine::Texture::Create(32, 48));
    nlohmann::json j = {{"id", "1001"},
                        {"background", "bg.png"},
                        {"blocks", "blocks.png"},
                        {"elements",
                         {{{"name", "mill"}, {"x", 300}, {"y", 100}, {"flag", 3}, {"frames", {"mill_01.png", "mill_02.png"}}},
                          {{"name", "far"}, {"x", 2100}, {"y", 400}, {"frames", {"mill_01.png"}}}}}};
    test::WriteFile(src / "map.json", j.dump());
  }
  static void Png(const fs::path& file, const engine::Texture& t) {
    const auto b = t.EncodeToPNG();
    test::WriteFile(file, std::string(b.begin(), b.end()));
  }
  // Each folder the tool wrote becomes the bundle map/<folder> in the persistent folder.
  void Bundle(const std::vector<std::string>& bundleFolders) {
    for (const auto& f : bundleFolders) {
      engine::BundleWriter w;
      for (const auto& e : fs::directory_iterator(stage / f)) {
        const std::string name = "map/" + f + "/" + e.path().filename().string();
        const auto type = engine::Resources::AssetTypeForFile(name);
        w.Add(name, type, FileHelper::ReadAllBytes(e.path().string()), {},
              type == engine::AssetType::Texture ? engine::BundleFormat::kFlagSprite : 0);
      }
      const auto bytes = w.ToBytes();
      test::WriteFile(folders().persistent() / "map" / f, std::string(bytes.begin(), bytes.end()));
    }
  }
  void StartLoader() {
    OrvResource::WasUpdated = true;
    OrvResource::initialized = true;
    OrvResource::instance();
    MapManager::Initialize();
    // The picture template comes from the game's own bundles; any picture object serves.
    MapManager::instance()->m_WallPaper->LoadBaseMap("BaseMap", engine::Texture::Create(2, 2));
    ASSERT_TRUE(pump([] { return MapManager::m_MapData.count("1001") > 0; }));
  }
  fs::path src, stage;
};

TEST_F(MapLoadTest, BuiltMapLoadsFromBundlesAndPathsGoRoundTheWall) {
  const auto built = MapBuilder::Build(src, stage);
  EXPECT_EQ(built.map.Block_W, 136);
  EXPECT_EQ(built.pieces, 68);
  EXPECT_EQ(built.blocked, 41 + 15);
  Bundle(built.folders);
  StartLoader();
  MapManager* map = MapManager::instance();
  map->m_CameraFocusRole = engine::GameObject::Create("player")->transform();
  map->m_CameraFocusRole->transform()->setPosition({3, -1, 0});

  Run(R"(
    loaded = 0
    assert(MapManager.HasMapData("1001") and not MapManager.HasMapData("1002"))
    MapManager.LuaLoadMap("1001", 0, function() loaded = loaded + 1 end, false)
    assert(MapManager.instance.bLoadMap)
  )");
  ASSERT_TRUE(pump([&] { return !map->bLoadMap; }));
  Run("assert(loaded == 1 and MapManager.NowMap.Width == 2176 and MapManager.GetMapLoackName == 'map_lock_1001')");
  EXPECT_TRUE(MapManager::bIsNavmeshReady);
  EXPECT_FALSE(log().Contains(engine::LogLevel::Error, "Navmesh Error"));

  // The wallpaper pieces under the view have their pictures.
  MapWallPaper* wall = map->m_WallPaper.get();
  ASSERT_FALSE(wall->m_MapPice.empty());
  for (const auto& [name, index] : wall->m_MapPicPos)
    EXPECT_TRUE(wall->m_MapRemderList[static_cast<size_t>(index)]->sprite()) << name;
  // The element in view has its frames and animates; the far one waits.
  Map_Element* ele = map->m_MapElement.get();
  ASSERT_EQ(ele->m_EleCount, 2);
  EXPECT_EQ(ele->Element(0)->m_LoadState, Map_Element_Base::eEleLoadState::LoadOver);
  EXPECT_EQ(ele->Element(1)->m_LoadState, Map_Element_Base::eEleLoadState::None);
  EXPECT_NEAR(map->GetElementPos(0).x, (300 + 16) * 0.01f, 1e-5);
  std::set<int> shown;
  for (int i = 0; i < 12; ++i) {
    runFrames(1);
    shown.insert(ele->Element(0)->m_MapElement.FrameCount);
  }
  EXPECT_EQ(shown, (std::set<int>{0, 1})) << "the 150 ms step loops the two frames";

  // The grid came with the map.
  for (auto [x, y] : {std::pair{20, 10}, std::pair{60, 25}, std::pair{40, 10}}) EXPECT_TRUE(MapManager::IsBlock(x, y));
  EXPECT_FALSE(MapManager::IsBlock(40, 11));

  // Paths from inside the L's corner to beyond its arms never enter a wall cell.
  const glm::vec3 inside = MapManager::MapGridToWorld(55, 14);
  for (glm::vec3 target : {MapManager::MapGridToWorld(40, 5), MapManager::MapGridToWorld(70, 20),
                           MapManager::MapGridToWorld(62, 8)}) {
    glm::vec3 corners[100];
    int n = 0;
    ASSERT_TRUE(engine::NavMesh::CalculatePath(inside, target, -1, corners, 100, &n));
    ASSERT_GE(n, 2);
    EXPECT_NEAR(corners[n - 1].x, target.x, 0.1f);
    for (int i = 0; i + 1 < n; ++i)
      for (int s = 0; s <= 200; ++s) {
        const glm::vec3 p = corners[i] + (corners[i + 1] - corners[i]) * (static_cast<float>(s) / 200.0f);
        const sMapPos c = MapManager::WorldToMapGridAbs(p);
        ASSERT_FALSE(InWall(c.x, c.y)) << "segment " << i << " enters cell " << c.x << "," << c.y;
      }
  }
}

TEST_F(MapLoadTest, InvalidNavigationDataAndShortBlockFilesDoNotStopTheMap) {
  const auto built = MapBuilder::Build(src, stage);
  // Navigation data cut short, and a block file of ten bytes.
  const fs::path nav = stage / "map_navmesh" / "Map_Block_1001_NavmeshData.asset.nav";
  auto bytes = FileHelper::ReadAllBytes(nav.string());
  bytes.resize(bytes.size() / 2);
  test::WriteFile(nav, std::string(bytes.begin(), bytes.end()));
  std::string shortGrid(10, '\1');
  test::WriteFile(stage / "map_data" / "Map_Block_1001.bin", shortGrid);
  Bundle(built.folders);
  StartLoader();
  MapManager* map = MapManager::instance();
  MapManager::LuaLoadMap("1001", 0, {}, true);
  ASSERT_TRUE(pump([&] { return !map->bLoadMap; }));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "Navmesh Error, MapId: Map_Block_1001_NavmeshData.asset"));
  EXPECT_TRUE(MapManager::bIsNavmeshReady) << "built from the grid instead";
  EXPECT_TRUE(MapManager::IsBlock(9, 0));
  EXPECT_FALSE(MapManager::IsBlock(10, 0)) << "past the stored bytes is walkable";
  EXPECT_FALSE(MapManager::IsBlock(60, 25));
  // With m_LoadFirst every element loaded before the map completed.
  EXPECT_EQ(map->m_MapElement->Element(1)->m_LoadState, Map_Element_Base::eEleLoadState::LoadOver);
  // An unknown map changes nothing.
  MapManager::LuaLoadMap("404", 0, {}, true);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "ReadElementData m_MapData Error, MapId: 404"));
  EXPECT_EQ(MapManager::MapID, "1001");
  EXPECT_FALSE(map->bLoadMap);
}

}  // namespace
