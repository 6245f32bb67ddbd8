// SPDX-License-Identifier: MIT
// MapWallPaper: one picture below 2048 pixels, pieces from there on, the
// piece range under the draw rectangle with its partial last row, piece
// numbering, re-layout only when the range changes, and the ready callback
// once every piece of the first layout was answered (a missing one counts).
#include <gtest/gtest.h>

#include "client/map/MapManager.h"
#include "client/map/MapWallPaper.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"
#include "support/TestEngine.h"

using namespace orv;

namespace {

class MapWallPaperTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    map = MapManager::instance();
    wall = map->gameObject()->AddComponent<MapWallPaper>();
    wall->Initialize(128);
    wall->LoadBaseMap("BaseMap", engine::Texture::Create(2, 2));  // any picture object serves
  }
  void Draw(float left, float top, float right, float bottom) {
    map->m_Draw_Left = left;
    map->m_Draw_Top = top;
    map->m_Draw_Right = right;
    map->m_Draw_Bottom = bottom;
  }
  void Load(int w, int h) {
    sMapData d{"7", w, h, (w + 15) / 16, (h + 15) / 16};
    MapManager::m_nowMap = d;
    MapManager::MapID = "7";
    wall->LoadMapWallPaper(d, [this] { ++ready; });
  }
  engine::SpriteRenderer* Renderer(const std::string& piece) {
    return wall->m_MapRemderList[static_cast<size_t>(wall->m_MapPicPos.at(piece))].get();
  }
  MapManager* map = nullptr;
  MapWallPaper* wall = nullptr;
  int ready = 0;
};

TEST_F(MapWallPaperTest, PiecesUnderTheDrawRectangleWithThePartialLastRow) {
  ASSERT_EQ(wall->m_MapRemderList.size(), 120u);
  EXPECT_EQ(wall->m_MapRemderList[7]->gameObject()->name(), "Map_007");
  EXPECT_EQ(MapWallPaper::PiceName("12", 44), "Map_12_0044");

  // 2047 wide: one picture, no pieces.
  Draw(0, 0, 1400, 900);
  Load(2047, 1000);
  EXPECT_TRUE(wall->m_MapPice.empty());
  EXPECT_NEAR(wall->m_BaseMap->transform()->localPosition().x, 10.235f, 1e-4);
  EXPECT_NEAR(wall->m_BaseMap->transform()->localPosition().y, -5.0f, 1e-4);
  wall->LoadMapTexture("Map_7.Map", engine::Texture::Create(8, 8));
  EXPECT_EQ(ready, 1);
  ASSERT_TRUE(wall->m_MapRender->sprite());

  // 2100 wide, 1000 high, viewed at its bottom: 16 pieces a row (the last
  // 52 pixel columns never covered), rows 5 to 7, the last one partial.
  Draw(1200, 700, 3000, 1200);
  Load(2100, 1000);
  EXPECT_EQ(wall->m_Block_Rows, 16);
  EXPECT_FALSE(wall->m_MapRender->sprite()) << "the whole picture is gone";
  EXPECT_EQ(wall->o_Black_X, 9);
  EXPECT_EQ(wall->o_Black_End_X, 16);
  EXPECT_EQ(wall->o_Black_Y, 5);
  EXPECT_EQ(wall->o_Black_End_Y, 8);
  ASSERT_EQ(wall->m_MapPice.size(), 21u);
  EXPECT_EQ(wall->m_MapPice.front(), "Map_7_0090");  // row 5, column 9: 9 + 1 + 5 * 16
  EXPECT_EQ(wall->m_MapPice.back(), "Map_7_0128");   // row 7, column 15
  const glm::vec3 full = Renderer("Map_7_0090")->transform()->localPosition();
  EXPECT_NEAR(full.x, (9 * 128 + 64) * 0.01f, 1e-5);
  EXPECT_NEAR(full.y, -(5 * 128 + 64) * 0.01f, 1e-5);
  EXPECT_FLOAT_EQ(full.z, 1.1f);
  const glm::vec3 last = Renderer("Map_7_0128")->transform()->localPosition();
  EXPECT_NEAR(last.y, -(7 * 128 + 64) * 0.01f + 0.12f, 1e-5) << "raised by (1024 - 1000) / 2 pixels";

  // The first layout is ready when every piece was answered, missing ones too.
  for (size_t i = 0; i + 1 < wall->m_MapPice.size(); ++i)
    wall->LoadSliptMapTexture(wall->m_MapPice[i], engine::Texture::Create(128, 128));
  EXPECT_EQ(ready, 1);
  wall->LoadSliptMapTexture("Map_7_0128", nullptr);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "LoadMapTexture is null !!! Map_7_0128"));
  EXPECT_EQ(ready, 2);
  ASSERT_TRUE(Renderer("Map_7_0090")->sprite());

  // Moving by less than a piece keeps the range: nothing changes.
  auto* before = Renderer("Map_7_0090")->sprite().get();
  Draw(1210, 705, 3010, 1210);
  wall->LoadSliptlMap();
  EXPECT_EQ(Renderer("Map_7_0090")->sprite().get(), before);
  EXPECT_EQ(wall->m_MapPice.size(), 21u);

  // One column to the left: kept pieces keep their pictures, the new column waits.
  Draw(1080, 705, 3010, 1210);
  wall->LoadSliptlMap();
  ASSERT_EQ(wall->m_MapPice.size(), 24u);
  EXPECT_EQ(wall->m_MapPice.front(), "Map_7_0089");
  EXPECT_EQ(Renderer("Map_7_0090")->sprite().get(), before);
  EXPECT_EQ(wall->m_MapPiceTextureDir.count("Map_7_0089"), 0u);
  wall->LoadSliptMapTexture("Map_7_0089", engine::Texture::Create(128, 128));
  EXPECT_EQ(ready, 2) << "the ready callback runs once per load";
  EXPECT_TRUE(Renderer("Map_7_0089")->sprite());
}

}  // namespace
