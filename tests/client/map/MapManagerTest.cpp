// SPDX-License-Identifier: MIT
// MapManager without drawing: conversions, the block grid, the blocked-target
// search, the map list and where the navigation data comes from.
#include <gtest/gtest.h>

#include "client/map/MapManager.h"
#include "client/resources/OrvResource.h"
#include "engine/assets/NavMeshAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/nav/NavMesh.h"
#include "luabind/State.h"
#include "support/TestEngine.h"

using namespace orv;

namespace {

// Tests the map manager's static functions on small grids written straight into its static state:
// the map list, the selected map, the block bytes and the navigation flags. Coordinates come
// first, then cell tests and the search for a free target, then the choice between stored
// navigation data and a mesh built from the grid. Because that state is static, a map has to be
// listed and selected before its cells mean anything, and tests reset a flag before they check
// that a call sets it again. The last tests run the same functions from Lua and feed the asset
// callbacks by hand.
class MapManagerTest : public test::EngineTest {
 protected:
  // A w x h grid, all walkable but for `blocked` (x, y) cells.
  void Grid(int w, int h, const std::vector<sMapPos>& blocked) {
    // The list keeps the first line for an id, so without this a second call in the same test
    // would leave map 5 at its old size.
    MapManager::m_MapData.clear();
    // A cell is 16 pixels wide and high: a 10 x 6 grid becomes the line "5,160,96,10,6".
    MapManager::LoadAllMapData("5," + std::to_string(w * 16) + "," + std::to_string(h * 16) + "," +
                               std::to_string(w) + "," + std::to_string(h));
    ASSERT_TRUE(MapManager::SelectMap("5"));
    std::vector<uint8_t> bytes(static_cast<size_t>(w * h), 0);
    // Cells are stored row by row, so (1, 1) in a grid 4 wide is byte 5. The cells passed in must
    // lie inside the grid, as nothing checks the index.
    for (const auto& c : blocked) bytes[static_cast<size_t>(c.x + c.y * w)] = 1;
    MapManager::m_BlockAy() = bytes;
  }
};

TEST_F(MapManagerTest, ConversionsInSinglePrecision) {
  struct Grid {
    float x, y;
    sMapPos grid, abs;
  };
  // World units become whole pixels by flooring, and pixels become cells by a division that
  // truncates: 0.5 gives 50 and cell 3, while -0.1601 gives -17 and cell -1. The -0.15 case
  // depends on single precision, where the product falls just below -15 and floors to -16; exact
  // arithmetic would give row 0.
  const Grid grids[] = {
      {0.5f, -0.5f, {3, -3}, {3, 3}},       {-0.155f, -0.155f, {-1, -1}, {1, 1}},  // -15.5 floors to -16
      {0.155f, -0.15f, {0, -1}, {0, 1}},    {0.0f, 0.0f, {0, 0}, {0, 0}},
      {0.1599f, -0.1601f, {0, -1}, {0, 1}}, {51.19f, -38.39f, {319, -239}, {319, 239}},
      {-0.01f, 0.0f, {0, 0}, {0, 0}},  // -1 div 16 truncates to 0
  };
  for (const auto& g : grids) {
    SCOPED_TRACE(std::to_string(g.x) + ", " + std::to_string(g.y));
    EXPECT_EQ(MapManager::WorldToMapGrid({g.x, g.y, 0}), g.grid);
    EXPECT_EQ(MapManager::WorldToMapGridAbs({g.x, g.y, 0}), g.abs);
  }
  // The result is the centre of the cell, half a cell of 0.08 in from its corner, with y negated
  // because rows count downwards.
  EXPECT_EQ(MapManager::MapGridToWorld(3, 3), glm::vec3(3 * 0.16f + 0.08f, -3 * 0.16f - 0.08f, 0));
  EXPECT_NEAR(MapManager::MapGridToWorld(3, 3).x, 0.56f, 1e-6f);
  EXPECT_EQ(MapManager::MapGridToWorld(0, 0), glm::vec3(0.08f, -0.08f, 0));
  EXPECT_EQ(MapManager::MapToWorld(100, 50), glm::vec3(1.0f, -0.5f, 0));
  EXPECT_EQ(MapManager::MapToWorld(65535, 0), glm::vec3(655.35f, 0, 0));
  EXPECT_EQ(MapManager::WorldToMap({1.0f, -0.5f, 0}), (sMapPos{100, 50}));
  // Pixels are cut towards zero here: -0.029 gives 2, where the flooring used for grid cells would
  // give 3.
  EXPECT_EQ(MapManager::WorldToMap({0.015f, -0.029f, 0}), (sMapPos{1, 2}));
  // Every cell centre maps back to its cell.
  for (int y = 0; y < 240; y += 7)
    for (int x = 0; x < 320; x += 5) ASSERT_EQ(MapManager::WorldToMapGridAbs(MapManager::MapGridToWorld(x, y)), (sMapPos{x, y}));
}

TEST_F(MapManagerTest, BlockTestAndShortBlockFiles) {
  Grid(4, 3, {{1, 1}});
  // Cells outside the grid on each of the four sides count as blocked, so callers need no range
  // check of their own.
  const std::pair<sMapPos, bool> cases[] = {
      {{1, 1}, true}, {{0, 0}, false}, {{-1, 0}, true}, {{0, -1}, true}, {{4, 0}, true}, {{0, 3}, true}, {{3, 2}, false}};
  for (const auto& [c, blocked] : cases) EXPECT_EQ(MapManager::IsBlock(c.x, c.y), blocked) << c.x << "," << c.y;
  // Six bytes cover indexes 0 to 5. Cell (2, 2) is index 10 and lies past them, while (1, 1) is
  // index 5, the last one stored.
  MapManager::m_BlockAy().resize(6);
  MapManager::SetBlock(10, 1);  // past the stored bytes: nothing
  EXPECT_FALSE(MapManager::IsBlock(2, 2)) << "a cell past the stored bytes is walkable";
  MapManager::SetBlock(5, 1);
  EXPECT_TRUE(MapManager::IsBlock(1, 1));
  MapManager::SetBlock(0, 2);
  EXPECT_FALSE(MapManager::IsBlock(0, 0)) << "only the value 1 blocks";

  // A block file shorter than the grid builds navigation over the missing cells too
  // (and a build before the first frame takes the map's settings).
  MapManager::bGetNavmeshFromFile = false;
  Grid(10, 6, {});
  // Twelve bytes cover row 0 and two cells of row 1 out of 60 cells; the path to (9, 5) therefore
  // has to cross cells that have no byte.
  std::vector<uint8_t> shortFile(12, 0);
  shortFile[11] = 1;
  MapManager::SetBlockRes("Map_Block_5", shortFile);
  ASSERT_TRUE(MapManager::bIsNavmeshReady);
  glm::vec3 corners[100];
  int n = 0;
  EXPECT_TRUE(engine::NavMesh::CalculatePath(MapManager::MapGridToWorld(0, 0), MapManager::MapGridToWorld(9, 5),
                                             engine::NavMesh::AllAreas, corners, 100, &n));
}

TEST_F(MapManagerTest, BlockedTargetSearchProbesInTurningSteps) {
  // Probe k looks k cells away: +x by 0, +y by 1, -x by 2, -y by 3, +x by 4, ...
  struct Case {
    std::vector<sMapPos> blocked;
    bool found;
    sMapPos cell;
    int offset;
  };
  const sMapPos goal{10, 10};
  const Case cases[] = {
      {{}, true, {10, 10}, 0},
      {{{10, 10}}, true, {10, 11}, 1},
      {{{10, 10}, {10, 11}}, true, {8, 10}, 2},
      {{{10, 10}, {10, 11}, {8, 10}}, true, {10, 7}, 3},
      {{{10, 10}, {10, 11}, {8, 10}, {10, 7}}, true, {14, 10}, 4},
  };
  // With (10, 10) and (10, 11) blocked, probes 0 and 1 fail and probe 2 finds (8, 10). The offset
  // ends as the number of the successful probe, and the position is moved to the centre of the
  // cell found.
  for (const Case& c : cases) {
    Grid(30, 30, c.blocked);
    glm::vec3 at = MapManager::MapGridToWorld(goal.x, goal.y);
    sMapPos cell;
    int32_t offset = 0;
    EXPECT_EQ(MapManager::CheckMoveTarget(at, cell, offset), c.found);
    EXPECT_EQ(cell, c.cell);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(at, MapManager::MapGridToWorld(c.cell.x, c.cell.y));
  }
  // All twenty probes blocked.
  std::vector<sMapPos> ring;
  // Repeats the search's own sequence: k modulo 4 picks the direction and k is the distance from
  // the goal.
  for (int k = 0; k < 20; ++k) {
    const int d[4][2] = {{k, 0}, {0, k}, {-k, 0}, {0, -k}};
    ring.push_back({goal.x + d[k % 4][0], goal.y + d[k % 4][1]});
  }
  std::vector<sMapPos> inside;
  // Probes that leave the grid are blocked anyway, and writing them would index outside the block
  // bytes: k = 11 gives row -1.
  for (auto c : ring)
    if (c.x >= 0 && c.y >= 0 && c.x < 30 && c.y < 30) inside.push_back(c);
  Grid(30, 30, inside);
  glm::vec3 at = MapManager::MapGridToWorld(goal.x, goal.y);
  sMapPos cell;
  int32_t offset = 0;
  EXPECT_FALSE(MapManager::CheckMoveTarget(at, cell, offset));
  // The offset after a failed search is the number of probes made.
  EXPECT_EQ(offset, 20);
  // A walkable target with a positive offset still probes from that offset.
  Grid(30, 30, {});
  // The offset is an input as well as a result, so a caller has to set it to 0 for a fresh search;
  // starting at 3, the walkable goal itself is not tested.
  offset = 3;
  at = MapManager::MapGridToWorld(goal.x, goal.y);
  EXPECT_TRUE(MapManager::CheckMoveTarget(at, cell, offset));
  EXPECT_EQ(cell, (sMapPos{10, 7}));
}

TEST_F(MapManagerTest, MapListKeepsTheFirstLineOfAnIdAndStopsAtABadLine) {
  // Spaces and carriage returns around a field are tolerated. The second 1001 line is ignored, so
  // the width stays 960.
  MapManager::LoadAllMapData(" 1001,960,720,60,45\r\n1002, 640 ,480,40,30\n1001,1,1,1,1\n");
  ASSERT_TRUE(MapManager::SelectMap("1001"));
  EXPECT_EQ(MapManager::m_nowMap.Width, 960);
  EXPECT_EQ(MapManager::m_nowMap.Block_H, 45);
  EXPECT_EQ(MapManager::m_MapData.at("1002").Width, 640);
  // A line with too few fields throws, but the lines read before it stay: 2001 is in the list and
  // 2003 is not reached.
  EXPECT_THROW(MapManager::LoadAllMapData("2001,1,1,1,1\n2002,5,5\n2003,1,1,1,1"), std::runtime_error);
  EXPECT_EQ(MapManager::m_MapData.count("2001"), 1u);
  EXPECT_EQ(MapManager::m_MapData.count("2003"), 0u);
  EXPECT_THROW(MapManager::LoadAllMapData("3001,wide,1,1,1"), std::runtime_error);
  EXPECT_FALSE(MapManager::SelectMap("404"));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "ReadElementData m_MapData Error, MapId: 404"));
  EXPECT_EQ(MapManager::MapID, "1001") << "an unknown id changes nothing";
}

TEST_F(MapManagerTest, NavigationFromFileOrBuiltFromTheGrid) {
  // The room base number itself does not use a navigation file, while the id right after it does.
  EXPECT_FALSE(MapManager::Test_LoadNavmeshFromFile("100000000"));
  EXPECT_TRUE(MapManager::Test_LoadNavmeshFromFile("100000001"));
  EXPECT_EQ(MapManager::NavMeshAssetName("100000001"), "Map_Block_100000001_NavmeshData.asset");

  // The wall fills column 4 from row 0 to row 4 and leaves row 5 as the way round.
  Grid(10, 6, {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}});
  // The build settings are applied before the mesh is built by hand, as BuildNavMeshData is called
  // directly here.
  MapManager::SetBuildSettings();
  const auto prebuilt = MapManager::BuildNavMeshData()->ToBytes();

  MapManager::SetNavMesh("Map_Block_5_NavmeshData.asset", prebuilt);
  EXPECT_TRUE(MapManager::bIsNavmeshReady);
  EXPECT_EQ(engine::NavMesh::InstanceCount(), 1);

  // Bad data: logged, never added; the grid is built instead.
  MapManager::bIsNavmeshReady = false;
  auto spoiled = prebuilt;
  // Half of valid data keeps a correct beginning, so the check has to look further than the first
  // bytes.
  spoiled.resize(spoiled.size() / 2);
  MapManager::SetNavMesh("Map_Block_5_NavmeshData.asset", spoiled);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "Navmesh Error, MapId: Map_Block_5_NavmeshData.asset"));
  EXPECT_TRUE(MapManager::bIsNavmeshReady);
  EXPECT_EQ(engine::NavMesh::InstanceCount(), 1) << "the previous data was removed first";

  MapManager::bIsNavmeshReady = false;
  // With the fallback off, absent data leaves nothing ready. The count of 0 below shows that the
  // earlier mesh is removed all the same.
  MapManager::bAllowLoadNavmeshFailAutoBuild = false;
  MapManager::SetNavMesh("x", std::nullopt);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "Navmesh asset is null !"));
  EXPECT_FALSE(MapManager::bIsNavmeshReady);
  EXPECT_EQ(engine::NavMesh::InstanceCount(), 0);
}

}  // namespace

namespace {
TEST_F(MapManagerTest, ScriptsConvertTestCellsAndMoveTargets) {
  // The one blocked cell is the target the script passes to CheckMoveTarget, which makes the
  // search take one step to (10, 11).
  Grid(30, 30, {{10, 10}});
  lua::State state;
  state.Bind();
  state.Start();
  // A failing assert in the script surfaces as an exception here. The reference parameters of
  // CheckMoveTarget come back as extra results after the flag, and an sMapPos passed in is filled
  // as well.
  EXPECT_NO_THROW(state.DoString(R"(
    local g = MapManager.WorldToMapGrid(Vector3(0.5, -0.5, 0))
    assert(g.x == 3 and g.y == -3)
    local a = MapManager.WorldToMapGridAbs(Vector3(0.5, -0.155, 0))
    assert(a.x == 3 and a.y == 1)
    local w = MapManager.MapGridToWorld(10, 10)
    assert(math.abs(w.x - 1.68) < 1e-6 and math.abs(w.y + 1.68) < 1e-6)
    local m = MapManager.WorldToMap(MapManager.MapToWorld(100, 50))
    assert(m.x == 100 and m.y == 50)
    assert(MapManager.IsBlock(10, 10) and not MapManager.IsBlock(0, 0) and MapManager.IsBlock(-1, 0))
    local ok, goal, cell, offset = MapManager.CheckMoveTarget(w)
    assert(ok and cell.x == 10 and cell.y == 11 and offset == 1)
    local out = sMapPos()
    ok = MapManager.CheckMoveTarget(w, out)
    assert(ok and out.y == 11)
    assert(MapManager.NowMap.Block_W == 30 and MapManager.MapID == "5")
    assert(math.abs(MapManager.cFlt_Block_Size - 0.16) < 1e-6 and MapManager.ROOMBASENUM == 100000000)
    MapManager.SetBlock(0, 1)
    assert(MapManager.IsBlock(0, 0))
  )", "=test"));
}
}  // namespace

namespace {
TEST_F(MapManagerTest, MapFilesArriveAsAssets) {
  // Marked ready by hand so that requests are recorded; the test then calls the asset callbacks
  // itself in place of the loader.
  OrvResource::initialized = true;
  OrvResource::instance();
  MapManager::RequestMapList();
  ASSERT_TRUE(OrvResource::assetRequests.count("Map_Info"));
  EXPECT_EQ(OrvResource::assetRequests["Map_Info"].lockName, "map_always");

  auto text = [](const std::string& name, std::string bytes) {
    return std::make_shared<engine::TextAsset>(name, engine::ByteBuffer(std::vector<uint8_t>(bytes.begin(), bytes.end())));
  };
  // An absent asset and an asset of the wrong type are logged with different messages, and neither
  // throws.
  MapManager::OnMapList("Map_Info", nullptr);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "LoadAllMapData asset is null !"));
  MapManager::OnMapList("Map_Info", std::make_shared<engine::NavMeshAsset>("Map_Info", engine::ByteBuffer{}));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "LoadAllMapData text Error !! file:map_data"));
  MapManager::OnMapList("Map_Info", text("Map_Info", "1001,160,96,10,6\n100000000,160,96,10,6"));
  ASSERT_TRUE(MapManager::SelectMap("1001"));

  // A map whose navigation comes from a file asks for both files.
  MapManager::SetBuildSettings();
  // Both files are requested at once, so the manager must cope with the grid arriving before the
  // navigation data.
  MapManager::LoadBlockRes("1001");
  EXPECT_TRUE(OrvResource::assetRequests.count("Map_Block_1001"));
  EXPECT_TRUE(OrvResource::assetRequests.count("Map_Block_1001_NavmeshData.asset"));
  std::string grid(60, '\0');
  // With ten cells to a row, bytes 4, 14 and 24 are column 4 in rows 0 to 2.
  grid[4] = grid[14] = grid[24] = 1;
  MapManager::OnBlockAsset("Map_Block_1001", text("Map_Block_1001", grid));
  EXPECT_TRUE(MapManager::IsBlock(4, 1));
  EXPECT_FALSE(MapManager::bIsNavmeshReady) << "waits for the navigation file";
  // Built after the grid has arrived, so the data matches the wall in it.
  const auto prebuilt = MapManager::BuildNavMeshData()->ToBytes();
  MapManager::OnNavMeshAsset("Map_Block_1001_NavmeshData.asset",
                             std::make_shared<engine::NavMeshAsset>("n", engine::ByteBuffer(prebuilt)));
  EXPECT_TRUE(MapManager::bIsNavmeshReady);
  EXPECT_FALSE(log().Contains(engine::LogLevel::Error, "Navmesh Error")) << "a one-tile mesh's own data passes its check";

  // A text where navigation data belongs: an error, then built from the grid.
  MapManager::bIsNavmeshReady = false;
  MapManager::OnNavMeshAsset("Map_Block_1001_NavmeshData.asset", text("n", "not navigation"));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "Navmesh Error, MapId: Map_Block_1001_NavmeshData.asset"));
  EXPECT_TRUE(MapManager::bIsNavmeshReady);
  EXPECT_EQ(engine::NavMesh::InstanceCount(), 1);

  MapManager::OnBlockAsset("Map_Block_1001", nullptr);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "SetBlockRes asset is null !"));
  MapManager::OnBlockAsset("Map_Block_1001", std::make_shared<engine::NavMeshAsset>("x", engine::ByteBuffer(prebuilt)));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "SetBlockRes Error, MapId: Map_Block_1001"));
  // Cell (4, 1) is still blocked after both bad deliveries, so the checks come before the stored
  // bytes are replaced.
  EXPECT_TRUE(MapManager::IsBlock(4, 1)) << "a wrong block file leaves the grid";

  // The room base map always builds from its grid.
  ASSERT_TRUE(MapManager::SelectMap("100000000"));
  MapManager::LoadBlockRes("100000000");
  EXPECT_TRUE(OrvResource::assetRequests.count("Map_Block_100000000"));
  // A request for navigation data would be pointless here, since this map is built from its block
  // file.
  EXPECT_FALSE(OrvResource::assetRequests.count("Map_Block_100000000_NavmeshData.asset"));
}
}  // namespace
