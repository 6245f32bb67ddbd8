// SPDX-License-Identifier: MIT
// ManPic_Role_Show: layers from the cache, composition and placement in the
// shared canvas, the move tool's order, NPC sizes and materials, and the
// three display modes.
#include <gtest/gtest.h>

#include "PictureFixtures.h"
#include "client/pictures/ManPicFileManager.h"
#include "client/pictures/ManPic_Role_Show.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/SortingGroup.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"
#include "support/TestEngine.h"

using namespace orv;
using engine::LogLevel;

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

class ManPic_Role_ShowTest : public test::EngineTest {
 protected:
  // A picture of a w x h block of one colour (per action: rest, walk, sit)
  // in every direction, 2 frames each; frame 1 is a shade darker. Placement
  // PosX/PosY and the frame's offsets as given.
  void Put(const std::string& name, Rgba c, int w, int h, int posX = 0, int posY = 0, int xOff = 0, int yOff = 0,
           uint32_t drawFlag = 0, int actions = 3) {
    ManPicWriter wr;
    for (int act = 0; act < actions; ++act)
      for (int dir = 0; dir < 8; ++dir) {
        ManPicWriter::Animation a;
        a.posX = posX;
        a.posY = posY;
        for (int f = 0; f < 2; ++f) {
          auto fr = test::MakeFrame(w, h, test::Solid(w, h, c.r, static_cast<uint8_t>(c.g + act), static_cast<uint8_t>(c.b + f), c.a),
                                    xOff, yOff);
          fr.drawFlag = drawFlag;
          a.frames.push_back(fr);
        }
        wr.Add(act, dir, a);
      }
    auto b = wr.Build();
    test::WriteFile(folders().persistent() / name, std::string(b.begin(), b.end()));
  }
  ManPic_Role_Show* Make(int kind = eRole_Kind_Role) {
    auto* go = engine::GameObject::Create("role");
    auto* show = go->AddComponent<ManPic_Role_Show>();
    show->Initialize(kind, nullptr);
    return show;
  }
  // Pixel (x, y) of a texture, y counted from the top of the picture.
  static Rgba At(const engine::Texture& t, int x, int yFromTop) {
    const auto px = t.pixels();
    const size_t i = (static_cast<size_t>(t.height() - 1 - yFromTop) * t.width() + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
  int Uses(const std::string& name) {
    auto* info = ManPicFileManager::GetManPicFileInfo(name);
    return info ? info->m_UseCount : -100;
  }
};

TEST_F(ManPic_Role_ShowTest, SingleSpriteComposesLayersInSlotOrderAtTheAnchor) {
  Put("body.pic", {200, 0, 0, 255}, 10, 20);
  Put("coat.pic", {0, 0, 200, 128}, 4, 4, 2, 3, 1, 1);   // half transparent, over the body
  Put("hat.pic", {0, 200, 0, 255}, 2, 2, 0, -2);          // above the anchor row
  auto* show = Make();
  show->SetMode("SingleSprite");
  show->SetManPicDataFile(1, 0, "body.pic");
  show->SetManPicDataFile(1, 3, "coat.pic");
  show->SetManPicDataFile(2, 0, "hat.pic");
  EXPECT_EQ(show->dataUpdateTag, 3);
  show->m_ManID = 7;
  show->m_Dir = left;
  show->ManPic_Show_Update();
  const auto& tex = *show->m_Role3D;
  ASSERT_EQ(tex.width(), 256);
  // The anchor is 64 from the left and 64 below the top; a layer's top edge
  // lies PosY + YOffset below it, its left column at 64 + PosX + XOffset.
  const Rgba body = At(tex, 64, 64);
  EXPECT_EQ(body.r, 200);
  EXPECT_EQ(body.b, 1) << "the first update advanced to frame 1";
  EXPECT_EQ(At(tex, 73, 83).a, 255);
  EXPECT_EQ(At(tex, 74, 64).a, 0);
  EXPECT_EQ(At(tex, 64, 84).a, 0);
  const Rgba coat = At(tex, 67, 68);  // 64 + 2 + 1, 64 + 3 + 1
  EXPECT_EQ(coat.a, 255);
  EXPECT_EQ(coat.r, (0 * 128 + 127 * 200) / 255) << "blended over the body";
  EXPECT_EQ(coat.b, (201 * 128 + 127 * 1) / 255);
  EXPECT_EQ(At(tex, 64, 62).g, 200) << "the further layer is drawn last";
  ASSERT_TRUE(show->MapRender()->sprite());
  EXPECT_EQ(show->MapRender()->sprite()->pivot(), glm::vec2(0, 1));
  EXPECT_EQ(show->MapRender()->sprite()->texture(), show->m_Role3D);

  // No character: nothing is drawn and the last sprite stays.
  const auto sprite = show->MapRender()->sprite();
  show->m_ManID = 0;
  show->ManPic_Show_Update();
  EXPECT_EQ(show->MapRender()->sprite(), sprite);
  EXPECT_EQ(At(*show->m_Role3D, 64, 64).r, 200);
}

TEST_F(ManPic_Role_ShowTest, LayersAreRequestedOnceAndReleasedWhenReplacedOrCleaned) {
  Put("body.pic", {200, 0, 0, 255}, 4, 4);
  Put("coat.pic", {0, 0, 200, 255}, 4, 4);
  auto* a = Make();
  auto* b = Make();
  a->SetManPicDataFile(1, 0, "body.pic");
  b->SetManPicDataFile(1, 0, "body.pic");
  EXPECT_EQ(Uses("body.pic"), 3) << "the creating request counts one, the second two";
  const int tag = a->dataUpdateTag;
  a->SetManPicDataFile(1, 0, "body.pic");
  EXPECT_EQ(a->dataUpdateTag, tag) << "the same loaded file again requests nothing";
  EXPECT_EQ(Uses("body.pic"), 3);
  a->SetManPicDataFile(1, 0, "");
  EXPECT_EQ(a->dataUpdateTag, tag + 1);
  EXPECT_EQ(a->m_dressPic[0], nullptr);
  EXPECT_EQ(Uses("body.pic"), 2);
  // Out-of-range slots are ignored.
  a->SetManPicDataFile(1, 11, "coat.pic");
  a->SetManPicDataFile(2, 4, "coat.pic");
  a->SetManPicDataFile(6, 0, "coat.pic");
  EXPECT_EQ(ManPicFileManager::GetManPicFileInfo("coat.pic"), nullptr);

  b->SetManPicDataFile(3, 0, "coat.pic");
  b->SetManPicDataFile(5, 0, "coat.pic");
  b->CleanManPic();
  EXPECT_EQ(Uses("body.pic"), 1);
  // 1 for the request that loaded it, 2 for the one served from the loaded
  // file, one released per holder.
  EXPECT_EQ(Uses("coat.pic"), 1);
  EXPECT_EQ(b->m_MoveTool, nullptr);
  ManPicFileManager::ClearUnusedManPic();
  EXPECT_NE(ManPicFileManager::GetManPicFileInfo("coat.pic"), nullptr);
}

TEST_F(ManPic_Role_ShowTest, TheMoveToolGoesUnderOrOverByFacingAndRidingUsesTheToolAction) {
  Put("body.pic", {200, 0, 0, 255}, 8, 8);
  Put("horse.pic", {0, 0, 200, 255}, 8, 8, 5, 6);
  auto* show = Make();
  show->SetMode("SingleSprite");
  show->SetManPicDataFile(1, 0, "body.pic");
  show->SetManPicDataFile(3, 0, "horse.pic");
  // The tool's rest placement cancels out: it lands by its frame offsets
  // from the tool anchor, here the role anchor.
  EXPECT_EQ(show->m_RawData_movetool_Off, 4 * (6 * 256 - 5));
  show->Set_MoveTool_Pos_Bas(ManPic_Role_Show::GetRawOff(64, -64));
  show->m_ManID = 1;
  show->SetMoveToolAct(Action_SIT);
  show->Role3dSetAct(Action_Walk);
  show->SetbDrawMoveToolFirst(true);
  struct Case {
    int dir;
    bool toolOver;
  } cases[] = {{under, false}, {right_under, false}, {left, true}, {top, true}};
  for (const auto& c : cases) {
    show->Red3dSetDir(c.dir);
    show->ManPic_Show_Update();
    const Rgba p = At(*show->m_Role3D, 66, 66);  // both cover it
    EXPECT_EQ(p.b != 0 && p.r == 0, c.toolOver) << c.dir;
    if (!c.toolOver) {
      EXPECT_EQ(p.g, Action_SIT) << "the character's layers use the tool action";
    } else {
      EXPECT_EQ(p.g, Action_Walk) << "the tool uses the display's action";
    }
  }
  show->SetbDrawMoveToolFirst(false);
  show->Red3dSetDir(left);
  show->ManPic_Show_Update();
  EXPECT_EQ(At(*show->m_Role3D, 66, 66).r, 200) << "without the flag the tool is always under";
}

TEST_F(ManPic_Role_ShowTest, NpcPicturesSizeTheTextureAndChooseTheMaterial) {
  Put("big.pic", {10, 20, 30, 255}, 400, 200, 0, 0, 0, 0, 2, 1);
  Put("small.pic", {10, 20, 30, 255}, 100, 100, 0, 0, 0, 0, 0, 1);
  auto* show = Make(eRole_Kind_Npc);
  show->SetMode("SingleSprite");
  std::vector<glm::vec3> positions;
  show->m_fixPosCallBack = [&](const glm::vec3& p) { positions.push_back(p); };
  show->SetShowNpcId(5, true);
  show->SetManPicDataFile(4, 0, "big.pic");
  EXPECT_EQ(show->GetManPicWidth(), 400);
  EXPECT_EQ(show->GetManPicHeight(), 200);
  EXPECT_EQ(show->m_picSize, 400 * 200);
  EXPECT_EQ(show->MapRender()->material(), engine::Material::Additive());
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_FLOAT_EQ(positions[0].x, 0.15f) << "own offsets: XOffset + 15";
  show->ManPic_Show_Update();
  EXPECT_EQ(At(*show->m_Role3D, 0, 199).r, 10) << "placed by its own offsets: bottom-left";
  EXPECT_EQ(show->MapRender()->sprite()->rect().width, 400);

  show->SetManPicDataFile(4, 0, "small.pic");
  EXPECT_EQ(show->GetManPicWidth(), 256);
  EXPECT_EQ(show->m_picSize, 400 * 200) << "the own canvas never shrinks";
  EXPECT_EQ(show->MapRender()->material(), ManPic_Role_Show::defaultMaterial);
  show->ManPic_Show_Update();
  EXPECT_EQ(show->MapRender()->sprite()->rect().width, 256) << "a new sprite for the new size";
}

TEST_F(ManPic_Role_ShowTest, AtlasModeComposesEachFrameOncePerTag) {
  Put("body.pic", {200, 0, 0, 255}, 10, 20, 60, 60);  // over the canvas centre, where the trim starts
  auto* show = Make();
  show->SetMode("Atlas");
  show->SetManPicDataFile(1, 0, "body.pic");
  show->m_ManID = 1;
  show->ManPic_Show_Update();  // frame 1
  auto s1 = show->MapRender()->sprite();
  ASSERT_TRUE(s1);
  EXPECT_EQ(s1->texture(), show->roleAtlas.AtlasTexture);
  // Trimmed to the visible columns 124..133 and rows, grown by 4 on every
  // side (edges at the outer pixels' positions: 9 + 8 wide).
  EXPECT_EQ(s1->rect().width, 17);
  EXPECT_EQ(s1->rect().height, 27);
  show->ManPic_Show_Update();  // frame 0
  auto s0 = show->MapRender()->sprite();
  EXPECT_NE(s0, s1);
  show->ManPic_Show_Update();  // frame 1 again: a lookup
  EXPECT_EQ(show->MapRender()->sprite(), s1);
  show->UpdateDataTag();
  show->ManPic_Show_Update();
  EXPECT_NE(show->MapRender()->sprite(), s0) << "a new tag rebuilds";
  show->ManPic_Show_Mode_Atlas_Clear();
  EXPECT_EQ(show->roleAtlas.AtlasTexture->width(), 2);
}

TEST_F(ManPic_Role_ShowTest, GetNontransparentRectFollowsRunsFromTheCentre) {
  auto tex = engine::Texture::Create(64, 32);
  auto px = tex->pixels();
  auto set = [&](int x, int y) { px[(static_cast<size_t>(y) * 64 + x) * 4 + 3] = 255; };
  for (int x = 20; x < 40; ++x)
    for (int y = 10; y < 20; ++y) set(x, y);
  set(2, 2);  // not connected to the centre run: not found
  engine::Rect r;
  glm::vec2 pivot;
  ManPic_Role_Show::GetNontransparentRect(*tex, r, pivot);
  EXPECT_EQ(r, (engine::Rect{16, 6, 27, 17}));
  EXPECT_FLOAT_EQ(pivot.x, -16.0f / 27);
  EXPECT_FLOAT_EQ(pivot.y, (32 - 6) / 17.0f);
}

TEST_F(ManPic_Role_ShowTest, MultiRendererShowsEachLayersOwnSprites) {
  Put("body.pic", {200, 0, 0, 255}, 10, 20, 3, 5, 1, 2);
  Put("coat.pic", {0, 0, 200, 255}, 4, 4);
  auto* show = Make();
  show->SetMode("MultiRenderer");
  EXPECT_EQ(show->m_Role3D, nullptr);
  ASSERT_TRUE(show->spriteRendererSets);
  auto& set = *show->spriteRendererSets;
  EXPECT_FALSE(show->MapRender()->enabled());
  EXPECT_NE(show->gameObject()->GetComponent<engine::SortingGroup>(), nullptr);
  EXPECT_EQ(set.r_dressPic[3]->gameObject()->name(), "r_dressPic_3");
  EXPECT_FLOAT_EQ(set.r_dressPic[3]->transform()->localPosition().z, -0.00005f);
  EXPECT_EQ(set.r_dress2Pic[1]->gameObject()->name(), "r_dressPic2_1");
  show->SetManPicDataFile(1, 0, "body.pic");
  show->SetManPicDataFile(1, 2, "coat.pic");
  show->m_ManID = 1;
  show->ManPic_Show_Update();
  EXPECT_TRUE(set.r_dressPic[0]->enabled());
  EXPECT_FALSE(set.r_dressPic[1]->enabled());
  auto* body = show->m_dressPic[0].get();
  EXPECT_EQ(set.r_dressPic[0]->sprite(), body->GetSprite(Action_Rest, show->m_Dir, 1));
  EXPECT_EQ(set.r_dressPic[2]->sprite(), show->m_dressPic[2]->GetSprite(Action_Rest, show->m_Dir, 1));
  // Anchor -65280 is canvas pixel (64, -64); the sprite covers what the
  // single-sprite canvas gives the layer: left column 64 + PosX + XOffset,
  // top edge PosY + YOffset rows below the anchor (y up, the display's
  // origin at the canvas's top-left corner).
  const auto* r0 = set.r_dressPic[0].get();
  const glm::vec3 at = r0->transform()->localPosition();
  EXPECT_FLOAT_EQ(at.x, 0.64f);
  EXPECT_FLOAT_EQ(at.y, -0.64f);
  EXPECT_NEAR(at.x + r0->sprite()->boundsMin().x, (64 + 3 + 1) * 0.01f, 1e-5);
  EXPECT_NEAR(at.y + r0->sprite()->boundsMax().y, -(64 + 5 + 2) * 0.01f, 1e-5);
  EXPECT_NEAR(at.y + r0->sprite()->boundsMin().y, -(64 + 5 + 2 + 20) * 0.01f, 1e-5);
  show->SetManPicDataFile(1, 2, "");
  show->ManPic_Show_Update();
  EXPECT_FALSE(set.r_dressPic[2]->enabled());
  EXPECT_EQ(set.r_dressPic[2]->sprite(), nullptr);
  show->ManPic_Show_Mode_MultiRenderer_Clear();
  EXPECT_EQ(set.r_dressPic[0]->sprite(), nullptr);
}

TEST_F(ManPic_Role_ShowTest, TheMoveToolsSpriteLandsWhereTheCanvasDrawsIt) {
  Put("body.pic", {200, 0, 0, 255}, 8, 8, 40, 40);  // out of the tool's way
  Put("horse.pic", {0, 0, 200, 255}, 12, 6, 5, 9, 3, 4);  // PosX 5, PosY 9, XOffset 3, YOffset 4
  auto* single = Make();
  auto* multi = Make();
  for (auto* s : {single, multi}) {
    s->SetManPicDataFile(1, 0, "body.pic");
    s->SetManPicDataFile(3, 0, "horse.pic");
    s->Set_MoveTool_Pos_Bas(ManPic_Role_Show::GetRawOff(64, -64));
    s->m_ManID = 1;
  }
  single->SetMode("SingleSprite");
  multi->SetMode("MultiRenderer");
  single->ManPic_Show_Update();
  multi->ManPic_Show_Update();
  // In the canvas the tool's own PosX/PosY cancel: left column 64 + XOffset,
  // top edge YOffset rows below the anchor row 64.
  const auto& tex = *single->m_Role3D;
  EXPECT_EQ(At(tex, 67, 68).b, 201);
  EXPECT_EQ(At(tex, 66, 68).a, 0);
  EXPECT_EQ(At(tex, 67, 67).a, 0);
  const auto* tool = multi->spriteRendererSets->r_MoveTool.get();
  ASSERT_TRUE(tool->sprite());
  const glm::vec3 at = tool->transform()->localPosition();
  EXPECT_NEAR(at.x + tool->sprite()->boundsMin().x, 0.67f, 1e-5);
  EXPECT_NEAR(at.y + tool->sprite()->boundsMax().y, -0.68f, 1e-5);
}

TEST_F(ManPic_Role_ShowTest, ALayerLostFromTheCacheIsReportedAndRequestedAgain) {
  Put("body.pic", {200, 0, 0, 255}, 4, 4);
  auto* show = Make();
  show->SetMode("SingleSprite");
  show->SetManPicDataFile(1, 0, "body.pic");
  show->m_ManID = 1;
  ManPicFileManager::ClearManPic();  // the file is cleared under the display
  show->ManPic_Show_Update();
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Draw Role Texture Fail : body.pic"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Reload Role Texture : body.pic"));
  ASSERT_TRUE(show->m_dressPic[0]);
  EXPECT_TRUE(show->m_dressPic[0]->m_bLoad);
  show->ManPic_Show_Update();
  EXPECT_EQ(At(*show->m_Role3D, 64, 64).r, 200);
}

}  // namespace
