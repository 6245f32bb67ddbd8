// SPDX-License-Identifier: MIT
// What the render list draws, checked against reference images on the
// software renderer (tests/engine/gfx/golden), plus the few pixels each
// scene is about, so a wrong reference cannot hide a fault.
//
// Screen: 160 x 120 pixels, camera size 3: world (x, y) is pixel
// ((x + 4) * 20, (3 - y) * 20) from the top-left. The test sprites are 32
// pixels at 32 per unit: one unit, 20 pixels, square.
#include <SDL.h>
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "GfxTestEngine.h"
#include "engine/gfx/LineRenderer.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderList.h"
#include "engine/gfx/SortingLayer.h"

using namespace orv::engine;
using orv::test::Image;
using orv::test::MatchesGolden;

namespace {

class RenderGoldenTest : public orv::test::GfxTestEngine {
 protected:
  static glm::ivec2 Pixel(float x, float y) { return {int((x + 4) * 20), int((3 - y) * 20)}; }
  std::array<int, 4> At(const Image& img, float x, float y) {
    const auto p = Pixel(x, y);
    return Px(img, p.x, p.y);
  }
  static constexpr std::array<int, 4> kRed{230, 30, 30, 255}, kGreen{30, 230, 30, 255}, kBlue{30, 30, 230, 255},
      kWhite{240, 240, 240, 255};
};

TEST_F(RenderGoldenTest, SortingLayerThenOrderInLayerThenDepthThenCreationOrder) {
  const int back = SortingLayer::Insert("Back", 0);
  const int front = SortingLayer::Add("Front");
  auto red = Whole(Solid(32, 32, 230, 30, 30)), green = Whole(Solid(32, 32, 30, 230, 30)),
       blue = Whole(Solid(32, 32, 30, 30, 230));
  // Row 1, layers: blue behind everything even with a high order; red in front.
  Place(red, {-3, 1.5f, 0})->setSortingLayerID(front);
  Place(green, {-2.5f, 1.5f, 0})->sortingOrder = 100;
  auto* b = Place(blue, {-2, 1.5f, 0});
  b->setSortingLayerID(back);
  b->sortingOrder = 1000;
  // Row 2, order in layer beats depth.
  auto* r2 = Place(red, {-3, 0, 5});
  r2->sortingOrder = 2;
  Place(green, {-2.5f, 0, 0})->sortingOrder = 1;
  Place(blue, {-2, 0, -5});
  // Row 3, depth as the map uses it: z = 1.1 (H - foot) / H, smaller z in front.
  Place(red, {-3, -1.5f, 0.1f});
  Place(green, {-2.5f, -1.5f, 0.5f});
  Place(blue, {-2, -1.5f, 0.9f});
  // Equal keys: the later renderer is in front.
  Place(Whole(Solid(32, 32, 240, 240, 240)), {2, 0, 0});
  Place(Whole(Quadrants()), {2.5f, 0, 0});

  const Image img = Draw();
  for (float y : {1.5f, 0.0f, -1.5f}) {
    EXPECT_EQ(At(img, -2.6f, y), kRed) << "row " << y;
    EXPECT_EQ(At(img, -2.25f, y), kGreen) << "row " << y;
  }
  EXPECT_EQ(At(img, 2.2f, -0.2f), kRed) << "the later sprite's bottom-left quadrant";
  EXPECT_TRUE(MatchesGolden(img, "engine/gfx/golden/sorting.png"));
}

TEST_F(RenderGoldenTest, PivotsFlipsRotationAndScale) {
  auto q = Quadrants();
  Place(Whole(q, {0, 0}), {-3, 1, 0});          // hangs up and right of its position
  Place(Whole(q, {0.5f, 0.5f}), {-1, 1, 0});
  Place(Whole(q, {0, 1}), {1, 1, 0});           // single-sprite mode's top-left pivot
  Place(Whole(q, {-0.5f, 2.0f}), {2, 2, 0});    // a trimmed frame's pivot, off the picture
  Place(Whole(q), {-3, -1.5f, 0})->flipX = true;
  Place(Whole(q), {-1, -1.5f, 0})->flipY = true;
  auto* rot = Place(Whole(q), {1, -1.5f, 0});
  rot->transform()->setEulerAngles({0, 0, 30});
  auto* big = Place(Whole(q), {3, -1.5f, 0});
  big->transform()->setLocalScale({1.5f, 0.75f, 1});
  // Pivot marks.
  auto* marks = GameObject::Create("marks")->AddComponent<LineRenderer>();
  marks->SetPositions({{-3.2f, 1, 0}, {-2.8f, 1, 0}});
  marks->startWidth = marks->endWidth = 0.02f;
  marks->startColor = marks->endColor = Color::FromBytes(255, 255, 0);
  marks->sortingOrder = 10;

  const Image img = Draw();
  EXPECT_EQ(At(img, -2.9f, 1.1f), kRed) << "pivot (0, 0): bottom-left quadrant just above-right";
  EXPECT_EQ(At(img, -1.1f, 0.9f), kRed) << "centred";
  EXPECT_EQ(At(img, -0.9f, 1.1f), kWhite);
  EXPECT_EQ(At(img, 1.1f, 0.9f), kBlue) << "pivot (0, 1): top-left quadrant just below-right";
  EXPECT_EQ(At(img, 3.4f, 0.1f), kGreen) << "pivot (-0.5, 2): the picture lies half a unit right, two units down";
  EXPECT_EQ(At(img, -3.25f, -1.75f), kGreen) << "flipX puts the right half on the left";
  EXPECT_EQ(At(img, -1.25f, -1.75f), kBlue) << "flipY puts the top half at the bottom";
  EXPECT_EQ(At(img, 3.6f, -1.6f), kGreen) << "scaled 1.5 wide";
  EXPECT_EQ(At(img, -3.1f, 1.01f)[2], 0) << "the yellow mark over the sprites";
  auto& stats = engine().renderList().batch().stats();
  EXPECT_GE(stats.geometryQuads, 3) << "flipped and rotated quads take the geometry path";
  EXPECT_TRUE(MatchesGolden(img, "engine/gfx/golden/pivots.png"));
}

TEST_F(RenderGoldenTest, AdditiveMaterialAddsAndColourTintsAndFades) {
  camera->setBackgroundColor(Color::Black());
  auto red = Place(Whole(Solid(32, 32, 200, 0, 0)), {-2.5f, 1, 0});
  auto green = Place(Whole(Solid(32, 32, 0, 200, 0)), {-2, 1, 0});
  red->setMaterial(Material::Additive());
  green->setMaterial(Material::Additive());
  // Alpha blending for comparison: green over red.
  Place(Whole(Solid(32, 32, 200, 0, 0)), {1, 1, 0});
  Place(Whole(Solid(32, 32, 0, 200, 0)), {1.5f, 1, 0});
  // Half transparent white over blue; a tinted picture.
  Place(Whole(Solid(32, 32, 0, 0, 200)), {-2.5f, -1.5f, 0});
  Place(Whole(Solid(32, 32, 255, 255, 255)), {-2, -1.5f, 0})->setColor({1, 1, 1, 0.5f});
  Place(Whole(Quadrants()), {1.5f, -1.5f, 0})->setColor({1, 0.5f, 0.5f, 1});

  const Image img = Draw();
  EXPECT_EQ(At(img, -2.25f, 1), (std::array<int, 4>{200, 200, 0, 255})) << "additive overlap";
  EXPECT_EQ(At(img, 1.25f, 1), (std::array<int, 4>{0, 200, 0, 255})) << "alpha overlap: the later one";
  const auto half = At(img, -2.25f, -1.5f);
  EXPECT_NEAR(half[0], 127, 2);
  EXPECT_NEAR(half[2], 227, 2);
  EXPECT_NEAR(At(img, 1.1f, -1.9f)[1], 15, 2) << "green of the red quadrant halved";
  EXPECT_TRUE(MatchesGolden(img, "engine/gfx/golden/blend.png"));
}

TEST_F(RenderGoldenTest, CamerasDrawInDepthOrderWithViewportsClearFlagsAndCullingMasks) {
  auto q = Whole(Quadrants());
  Place(q, {0, 0, 0}, "default layer");
  auto* special = Place(Whole(Solid(32, 32, 250, 160, 0)), {2, 0, 0}, "layer 8");
  special->gameObject()->setLayer(8);
  Place(q, {100, 0, 0}, "far away");
  camera->cullingMask = 1 << 0;
  // Bottom-right quarter: zoomed on the layer-8 object only.
  auto* inset = GameObject::Create("inset")->AddComponent<Camera>();
  inset->setDepth(1);
  inset->setRect({0.5f, 0, 0.5f, 0.5f});
  inset->setOrthographicSize(1);
  inset->transform()->setPosition({2, 0, -10});
  inset->cullingMask = 1 << 8;
  inset->setBackgroundColor(Color::FromBytes(60, 0, 60));
  // Top-left corner, no clear, everything: draws over what is there.
  auto* corner = GameObject::Create("corner")->AddComponent<Camera>();
  corner->setDepth(2);
  corner->setRect({0, 0.75f, 0.25f, 0.25f});
  corner->setClearFlags(CameraClearFlags::Depth);
  corner->setOrthographicSize(6);

  const Image img = Draw();
  const auto& stats = engine().renderList().stats();
  EXPECT_EQ(stats.cameras, 3);
  EXPECT_EQ(stats.culled, 2) << "the far-away sprite, in the two cameras whose mask takes it";
  EXPECT_EQ(stats.masked, 3) << "layer 8 in the main camera, both layer-0 sprites in the inset";
  EXPECT_EQ(stats.drawn, 4) << "main: 1, inset: 1, corner: 2";
  EXPECT_EQ(At(img, 2, 0.5f), (std::array<int, 4>{20, 20, 20, 255})) << "the main camera does not draw layer 8";
  EXPECT_EQ(Px(img, 120, 90), (std::array<int, 4>{250, 160, 0, 255})) << "the inset's centre shows it";
  EXPECT_EQ(Px(img, 82, 62), (std::array<int, 4>{60, 0, 60, 255})) << "the inset clears its viewport";
  EXPECT_TRUE(MatchesGolden(img, "engine/gfx/golden/cameras.png"));
}

TEST_F(RenderGoldenTest, CameraMovedAndResizedAndItsPointConversionsAgreeWithThePixels) {
  auto q = Whole(Quadrants());
  Place(q, {0, 0, 0});
  Place(q, {2, -1, 0});
  Draw();
  camera->transform()->setPosition({1, -1, -10});
  camera->setOrthographicSize(2);
  camera->setRect({0.1f, 0.1f, 0.8f, 0.8f});
  const Image img = Draw();
  // 128 x 96 viewport at (16, 12) from the bottom-left, 24 pixels per unit.
  const glm::vec3 s = camera->WorldToScreenPoint({2.25f, -0.75f, 0});
  EXPECT_NEAR(s.x, 16 + 64 + 1.25f * 24, 1e-3f);
  EXPECT_NEAR(s.y, 12 + 48 + 0.25f * 24, 1e-3f);
  EXPECT_EQ(Px(img, int(s.x), kHeight - 1 - int(s.y)), kWhite) << "the top-right quadrant of the second sprite";
  const glm::vec3 back = camera->ScreenToWorldPoint(s);
  EXPECT_NEAR(back.x, 2.25f, 1e-4f);
  EXPECT_NEAR(back.y, -0.75f, 1e-4f);
  EXPECT_EQ(Px(img, 5, 5), (std::array<int, 4>{0, 0, 0, 255})) << "outside the viewport: the frame's black";
  EXPECT_TRUE(MatchesGolden(img, "engine/gfx/golden/camera_moved.png"));
}

TEST_F(RenderGoldenTest, ABlockUploadShowsOnlyThatBlockAndUnreadableTexturesStillDraw) {
  auto t = Solid(32, 32, 30, 30, 230);
  Place(Whole(t), {0, 0, 0});
  Draw();
  std::vector<uint8_t> block(16 * 8 * 4, 255);
  ASSERT_TRUE(t->SetPixels32(16, 0, 16, 8, block));  // bottom-right, a quarter high
  t->Apply(false, true);
  const Image img = Draw();
  EXPECT_EQ(At(img, 0.25f, -0.4f), (std::array<int, 4>{255, 255, 255, 255}));
  EXPECT_EQ(At(img, 0.25f, 0.1f), (std::array<int, 4>{30, 30, 230, 255}));
  EXPECT_EQ(At(img, -0.25f, -0.4f), (std::array<int, 4>{30, 30, 230, 255}));
  EXPECT_EQ(t->cpuBytes(), 0u);
}

// 1:1 copies of textures are blitted straight from the texture's runs of
// opaque and translucent pixels: the frame must match what SDL_RenderCopy
// draws, through camera viewports (offset and clipped), from a frame of a
// sheet with holes, after the texture changes, with translucent pixels and
// tinted.
TEST_F(RenderGoldenTest, DirectBlitsMatchTheRenderersOwnCopies) {
  auto sheet = Texture::Create(64, 32, "sheet");
  std::vector<uint8_t> px;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      px.insert(px.end(), {uint8_t(x * 4), uint8_t(y * 8), 200, uint8_t((x * 37 + y * 11) % 3 == 0 ? 0 : 255)});
  sheet->LoadRawTextureData(px);
  sheet->Apply();
  // 20 pixels per unit: 1:1 in the main camera and in the inset.
  auto frame = Sprite::Create(sheet, {32, 0, 32, 32}, {0.5f, 0.5f}, 20.0f);
  Place(frame, {0, 0, 0});
  Place(frame, {0.6f, 0.3f, 0});
  Place(frame, {3.2f, -1.7f, 0}, "across the inset's edge");
  auto* inset = GameObject::Create("inset")->AddComponent<Camera>();
  inset->setDepth(1);
  inset->setRect({0.5f, 0, 0.5f, 0.5f});
  inset->setOrthographicSize(1.5f);
  inset->transform()->setPosition({3, -2, -10});
  inset->setBackgroundColor(Color::FromBytes(60, 0, 60));
  auto& batch = engine().renderList().batch();
  auto both = [&](const char* what) {
    batch.setDirectBlits(true);
    batch.ResetStats();
    const Image direct = Draw();
    EXPECT_GT(batch.stats().blits, 0) << what;
    batch.setDirectBlits(false);
    batch.ResetStats();
    const Image sdl = Draw();
    EXPECT_EQ(batch.stats().blits, 0) << what;
    ASSERT_EQ(direct.rgba.size(), sdl.rgba.size());
    int worst = 0;
    int ch[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < sdl.rgba.size(); ++i) {
      const int d = std::abs(int(direct.rgba[i]) - int(sdl.rgba[i]));
      worst = std::max(worst, d);
      ch[i % 4] = std::max(ch[i % 4], d);
    }
    EXPECT_EQ(worst, 0) << what << ": worst channel difference (r g b a) " << ch[0] << " " << ch[1] << " " << ch[2]
                        << " " << ch[3];
  };
  both("first frame");
  std::vector<uint8_t> block(16 * 8 * 4, 255);
  ASSERT_TRUE(sheet->SetPixels32(40, 4, 16, 8, block));
  sheet->Apply();
  both("after the texture changed");
  std::vector<uint8_t> soft(4 * 4 * 4, 128);
  ASSERT_TRUE(sheet->SetPixels32(40, 20, 4, 4, soft));
  sheet->Apply();
  both("with translucent pixels");
  // Whole uploads where only some rows differ from what the device holds
  // (the rows that did not change are left alone): the device copy must
  // hold every new row, and the runs must follow.
  auto deviceRows = [&] {
    SDL_Texture* dev = sheet->deviceTexture();
    void* p = nullptr;
    int pitch = 0;
    std::vector<uint8_t> rows;
    if (!dev || SDL_LockTexture(dev, nullptr, &p, &pitch) != 0) return rows;
    for (int y = 31; y >= 0; --y) {  // ours from the bottom
      const auto* row = static_cast<const uint8_t*>(p) + static_cast<size_t>(y) * pitch;
      rows.insert(rows.end(), row, row + 64 * 4);
    }
    SDL_UnlockTexture(dev);
    return rows;
  };
  std::vector<uint8_t> next = sheet->GetPixels32();
  for (const int y : {3, 17, 18})
    for (int x = 30; x < 64; ++x) next[(static_cast<size_t>(y) * 64 + x) * 4 + 3] = uint8_t(y == 17 ? 0 : 255 - x);
  for (int pass = 0; pass < 2; ++pass) {  // the second sends the same pixels again
    ASSERT_TRUE(sheet->LoadRawTextureData(next));
    sheet->Apply();
    EXPECT_EQ(deviceRows(), next) << "pass " << pass;
    both(pass == 0 ? "after a whole upload that changed three rows" : "after the same upload again");
  }
  for (const auto& go : engine().objects())
    if (auto* r = go->GetComponent<SpriteRenderer>()) r->setColor(Color::FromBytes(250, 120, 40, 170));
  both("tinted");
}

}  // namespace
