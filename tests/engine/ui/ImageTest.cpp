// SPDX-License-Identifier: MIT
// Sprite images on the software renderer: sliced frames keep their borders
// at every size, fills show the right part, a raw image its UV rectangle,
// and a mask cuts all of them.
#include <gtest/gtest.h>

#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTestEngine.h"
#include "support/GoldenImage.h"
#include "support/TestUi.h"

using namespace orv::engine;

namespace {

class ImageTest : public orv::test::UiTestEngine {
 protected:
  static constexpr int kW = 320, kH = 200;
  void SetUp() override {
    Start(kW, kH, true);
    canvas = Canvas::Create();
    canvas->referenceResolution = {kW, kH};
  }
  RectTransform* Box(const char* name, Transform* parent, float x, float y, float w, float h) {
    return orv::test::CornerRect(name, parent, x, y, w, h);
  }
  // A 24 x 24 frame: an 8-pixel red border with yellow corners, a blue centre
  // and a white dot in the middle, so a stretched corner or edge shows.
  std::shared_ptr<Sprite> Frame() {
    auto tex = Texture::Create(24, 24, "frame");
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const bool ex = x < 8 || x >= 16, ey = y < 8 || y >= 16;
        Color c = ex && ey ? Color::FromBytes(250, 220, 40) : ex || ey ? Color::FromBytes(210, 50, 50)
                                                                       : Color::FromBytes(40, 80, 200);
        if (x == 12 && y == 12) c = Color::White();
        if (ex && ey && x < 8 && y >= 16) c = Color::FromBytes(40, 200, 90);  // top-left corner differs
        tex->SetPixel(x, y, c);
      }
    tex->Apply();
    auto s = Sprite::Create(tex, {0, 0, 24, 24});
    s->setBorder({8, 8, 8, 8});
    return s;
  }
  Image* Picture(RectTransform* rt, std::shared_ptr<Sprite> s, ImageType type) {
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->setSprite(std::move(s));
    img->setType(type);
    return img;
  }
  Canvas* canvas = nullptr;
};

TEST_F(ImageTest, SlicedFilledRawAndMaskedImagesDraw) {
  auto bg = Box("bg", canvas->transform(), 0, 0, kW, kH)->gameObject()->AddComponent<Image>();
  bg->setColor(Color::FromBytes(24, 28, 40));
  auto frame = Frame();
  Picture(Box("simple", canvas->transform(), 10, 130, 60, 60), frame, ImageType::Simple);
  Picture(Box("sliced", canvas->transform(), 80, 130, 120, 60), frame, ImageType::Sliced);
  Picture(Box("tiny", canvas->transform(), 210, 170, 12, 20), frame, ImageType::Sliced);  // smaller than the borders
  Picture(Box("hollow", canvas->transform(), 230, 130, 80, 60), frame, ImageType::Sliced)->setFillCenter(false);
  Image* half = Picture(Box("half", canvas->transform(), 10, 70, 60, 50), frame, ImageType::Filled);
  half->setFillMethod(FillMethod::Horizontal);
  half->setFillAmount(0.5f);
  Image* top = Picture(Box("top", canvas->transform(), 80, 70, 60, 50), frame, ImageType::Filled);
  top->setFillMethod(FillMethod::Vertical);
  top->setFillOrigin(1);
  top->setFillAmount(0.3f);
  Picture(Box("radial", canvas->transform(), 150, 70, 50, 50), frame, ImageType::Filled)->setFillAmount(0.3f);
  Image* ccw = Picture(Box("ccw", canvas->transform(), 210, 70, 50, 50), frame, ImageType::Filled);
  ccw->setFillAmount(0.75f);
  ccw->setFillOrigin(2);
  ccw->setFillClockwise(false);
  auto* raw = Box("raw", canvas->transform(), 270, 70, 40, 50)->gameObject()->AddComponent<RawImage>();
  raw->setTexture(frame->texture());
  raw->setUvRect({0, 0.5f, 0.5f, 0.5f});  // the top-left quarter: the green corner
  // A sliced frame larger than its mask, which cuts it.
  RectTransform* view = Box("view", canvas->transform(), 20, 10, 200, 50);
  view->gameObject()->AddComponent<RectMask2D>();
  Picture(Box("masked", view, -30, -20, 150, 60), frame, ImageType::Sliced);
  Image* preserved = Picture(Box("aspect", canvas->transform(), 240, 5, 70, 55), frame, ImageType::Simple);
  preserved->setPreserveAspect(true);
  runFrames(1);
  EXPECT_TRUE(orv::test::MatchesGolden(orv::test::ReadFrame(engine().device()), "engine/ui/golden/images.png", 4));
}

TEST_F(ImageTest, SlicedMeshKeepsBordersAndTextureCoordinates) {
  Image* img = Picture(Box("sliced", canvas->transform(), 0, 0, 100, 40), Frame(), ImageType::Sliced);
  runFrames(1);
  const auto& v = img->mesh().vertices();
  ASSERT_EQ(v.size(), 36u);  // nine quads
  // The top-left piece: 8 x 8 units over texels 0..8 of the top rows.
  EXPECT_FLOAT_EQ(v[0].position.x, 0.0f);
  EXPECT_FLOAT_EQ(v[0].position.y, 40.0f);
  EXPECT_FLOAT_EQ(v[2].position.x, 8.0f);
  EXPECT_FLOAT_EQ(v[2].position.y, 32.0f);
  EXPECT_FLOAT_EQ(v[2].uv.x, 8.0f / 24.0f);
  EXPECT_FLOAT_EQ(v[2].uv.y, 8.0f / 24.0f);
  // The centre piece stretches over the rest.
  EXPECT_FLOAT_EQ(v[16].position.x, 8.0f);
  EXPECT_FLOAT_EQ(v[18].position.x, 92.0f);
  // Without the centre: eight pieces; a fill of 0 draws nothing.
  img->setFillCenter(false);
  runFrames(1);
  EXPECT_EQ(img->mesh().vertices().size(), 32u);
  img->setType(ImageType::Filled);
  img->setFillAmount(0.0f);
  runFrames(1);
  EXPECT_TRUE(img->mesh().indices().empty());
}

TEST_F(ImageTest, AlphaThresholdLetsClicksThroughTransparentPixels) {
  auto tex = Texture::Create(2, 1, "half");
  tex->SetPixel(0, 0, Color::White());
  tex->SetPixel(1, 0, Color{1, 1, 1, 0});
  tex->Apply();
  Image* img = Picture(Box("hit", canvas->transform(), 0, 0, 100, 50), Sprite::Create(tex, {0, 0, 2, 1}),
                       ImageType::Simple);
  img->alphaHitTestMinimumThreshold = 0.5f;
  runFrames(1);
  EXPECT_TRUE(img->Raycast({25, 25}));
  EXPECT_FALSE(img->Raycast({75, 25}));
}

}  // namespace
