// SPDX-License-Identifier: MIT
// What canvases draw on the software renderer: golden images for text,
// masks and a batched canvas, and the batcher's two ways of drawing agreeing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/RenderList.h"
#include "engine/gfx/SpriteBatch.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestEngine.h"
#include "support/GoldenImage.h"
#include "support/TestUi.h"

using namespace orv::engine;

namespace {

// A vertical colour gradient over every quad (vertex colours: drawn as triangles).
class Gradient : public BaseMeshEffect {
  ORV_COMPONENT(Gradient)

 public:
  void ModifyMesh(VertexHelper& vh) override {
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      UIVertex v = vh.PopulateUIVertex(i);
      v.color = i % 4 < 2 ? glm::u8vec4{255, 220, 60, 255} : glm::u8vec4{230, 60, 40, 255};
      vh.SetUIVertex(v, i);
    }
  }
};

class CanvasDrawTest : public orv::test::UiTestEngine {
 protected:
  static constexpr int kW = 320, kH = 200;
  void SetUp() override {
    Start(kW, kH, true);
    ASSERT_TRUE(Font::Default());
    canvas = Canvas::Create();
    canvas->referenceResolution = {kW, kH};
  }
  // A rect with its bottom-left corner at (x, y) (pixels, y up) of the given size.
  RectTransform* Box(const char* name, Transform* parent, float x, float y, float w, float h) {
    return orv::test::CornerRect(name, parent, x, y, w, h);
  }
  Image* Fill(RectTransform* rt, Color c) {
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->setColor(c);
    return img;
  }
  Text* Label(RectTransform* rt, const std::string& s, int size, Color c) {
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->setFontSize(size);
    t->setColor(c);
    t->setText(s);
    return t;
  }
  void ExpectGolden(const char* name) {
    EXPECT_TRUE(orv::test::MatchesGolden(orv::test::ReadFrame(engine().device()),
                                         std::string("engine/ui/golden/") + name, 4));
  }
  SpriteBatch& batch() { return engine().renderList().batch(); }
  Canvas* canvas = nullptr;
};

TEST_F(CanvasDrawTest, LatinAndCjkTextInMixedSizes) {
  Fill(Box("bg", canvas->transform(), 0, 0, kW, kH), Color::FromBytes(24, 28, 40));
  Label(Box("title", canvas->transform(), 10, 150, 300, 44), "系統 System", 30, Color::White());
  Label(Box("body", canvas->transform(), 10, 60, 300, 88), "遊戲版本不符，前往下載新版本？ Game version mismatch.", 16,
        Color::FromBytes(200, 230, 255));
  Text* small = Label(Box("small", canvas->transform(), 10, 8, 300, 40), "確定 OK 中文 abc", 11, Color::FromBytes(255, 200, 0));
  small->setAlignment(TextAnchor::LowerRight);
  runFrames(1);
  ExpectGolden("text_mixed.png");
}

TEST_F(CanvasDrawTest, RichTextMixesSizesStylesColoursAndPlaceholders) {
  Fill(Box("bg", canvas->transform(), 0, 0, kW, kH), Color::FromBytes(24, 28, 40));
  Text* t = Label(Box("rich", canvas->transform(), 10, 20, 300, 170),
                  "<size=34>大</size>字 <b>Bold</b> <i>italic</i> <color=#ffcc00>金色</color>\n"
                  "icon <quad id=1 a=emoji s=smile w=24 h=24 c=1 o=0 size=24 /> after, "
                  "<size=12>small 小字</size> <color=#ff668880>half</color>",
                  20, Color::White());
  t->setSupportRichText(true);
  runFrames(1);
  // Something to show where the placeholder is: a square over its quad.
  const auto& v = t->mesh().vertices();
  const size_t q = t->text().find("<quad");
  ASSERT_NE(q, std::string::npos);
  const size_t c = static_cast<size_t>(std::count_if(t->text().begin(), t->text().begin() + static_cast<long>(q),
                                                     [](char ch) { return (ch & 0xC0) != 0x80; }));
  const glm::vec2 tl = v[c * 4].position, br = v[c * 4 + 2].position;
  // Anchored at the text's pivot, where its mesh coordinates start.
  RectTransform* icon = RectTransform::Create("icon", t->transform());
  icon->setAnchors(t->rectTransform()->pivot(), t->rectTransform()->pivot());
  icon->setSizeDelta({br.x - tl.x, tl.y - br.y});
  icon->setAnchoredPosition((tl + br) * 0.5f);
  Fill(icon, Color::FromBytes(90, 200, 160));
  runFrames(1);
  ExpectGolden("rich_text.png");
}

TEST_F(CanvasDrawTest, AMaskClipsQuadsTextAndRayCastsToItsRect) {
  Fill(Box("bg", canvas->transform(), 0, 0, kW, kH), Color::FromBytes(24, 28, 40));
  RectTransform* view = Box("view", canvas->transform(), 60, 40, 200, 120);
  view->gameObject()->AddComponent<RectMask2D>();
  Fill(Box("frame", view, -20, -20, 240, 160), Color::FromBytes(60, 90, 140));  // larger than the mask
  Label(Box("long", view, -30, 70, 400, 44), "遊戲版本不符 clipped text line", 28, Color::White());
  RectTransform* turned = Box("turned", view, 150, -30, 80, 80);
  turned->setLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1)));
  Fill(turned, Color::FromBytes(240, 120, 40));
  // A nested mask cuts further.
  RectTransform* inner = Box("inner", view, 10, 10, 60, 40);
  inner->gameObject()->AddComponent<RectMask2D>();
  Fill(Box("innerFill", inner, -10, -10, 200, 200), Color::FromBytes(40, 200, 120));
  runFrames(1);
  ExpectGolden("mask_clip.png");

  // Nothing outside the mask was drawn over the background.
  const Frame f = ReadFrame();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= 60 && x < 260 && y >= kH - 160 && y < kH - 40;
      if (inside) continue;
      const SDL_Color c = f.At(x, y);
      ASSERT_TRUE(c.r == 24 && c.g == 28 && c.b == 40) << "drawn outside the mask at " << x << "," << y;
    }
  // Ray casts do not hit what the mask cut away.
  EventSystem* es = EventSystem::EnsureExists();
  EXPECT_EQ(es->RaycastAll({50, 30}).front().gameObject->name(), "bg");
  EXPECT_EQ(es->RaycastAll({65, 45}).front().gameObject->name(), "frame");
  EXPECT_EQ(es->RaycastAll({75, 55}).front().gameObject->name(), "innerFill");
}

// Images and texts interleaved, a rotated image, a gradient: what a screen has.
void BuildBatchedScreen(Canvas* canvas, float w, float h) {
  auto box = [&](const char* name, float x, float y, float bw, float bh) {
    return orv::test::CornerRect(name, canvas->transform(), x, y, bw, bh);
  };
  box("bg", 0, 0, w, h)->gameObject()->AddComponent<Image>()->setColor(Color::FromBytes(30, 34, 48));
  for (int i = 0; i < 4; ++i) {
    RectTransform* row = box("row", 10, 150 - i * 45.0f, 180, 38);
    row->gameObject()->AddComponent<Image>()->setColor(Color::FromBytes(50 + i * 30, 70, 110, 220));
    auto* t = box("label", 16, 154 - i * 45.0f, 170, 30)->gameObject()->AddComponent<Text>();
    t->setFontSize(18);
    t->setColor(Color::White());
    t->setText(std::string("項目 Item ") + std::to_string(i + 1));
  }
  RectTransform* turned = box("turned", 230, 60, 60, 60);
  turned->setLocalRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 0, 1)));
  turned->gameObject()->AddComponent<Image>()->setColor(Color::FromBytes(90, 200, 160));
  RectTransform* bar = box("bar", 210, 150, 100, 36);
  bar->gameObject()->AddComponent<Image>();
  bar->gameObject()->AddComponent<Gradient>();
  auto* title = box("title", 214, 154, 92, 30)->gameObject()->AddComponent<Text>();
  title->setFontSize(20);
  title->setColor(Color::FromBytes(40, 20, 10));
  title->setText("確定");
}

TEST_F(CanvasDrawTest, ABatchedCanvasDrawsRunsOfOneTextureAndBothWaysAgree) {
  BuildBatchedScreen(canvas, kW, kH);
  runFrames(1);
  ExpectGolden("batched_canvas.png");
  batch().ResetStats();
  runFrames(1);
  const CanvasBatcher::Stats rects = canvas->drawStats();
  EXPECT_EQ(rects.graphics, 12);
  // Rectangles for the axis-aligned quads: 5 panels, 4 x 7 glyphs, 2 glyphs.
  EXPECT_EQ(rects.rectangles, 5 + 4 * 7 + 2);
  EXPECT_EQ(batch().stats().fills, 5);
  EXPECT_EQ(batch().stats().copies, 4 * 7 + 2);
  // Triangles only for the rotated image and the gradient bar, drawn one
  // after the other untextured: one call.
  EXPECT_EQ(rects.polygons, 2);
  EXPECT_EQ(batch().stats().geometryCalls, 1);
  const Frame asRects = ReadFrame();

  // All as triangles: one call per run of one texture, and the same picture.
  batch().setGeometryOnly(true);
  batch().ResetStats();
  runFrames(1);
  EXPECT_EQ(canvas->drawStats().rectangles, 0);
  // Untextured (bg with the first row), then glyphs, row, glyphs, row, ...,
  // the rotated image with the bar, the title's glyphs.
  EXPECT_EQ(batch().stats().geometryCalls, 1 + 1 + 3 * 2 + 1 + 1);
  const Frame asTris = ReadFrame();
  int differ = 0;
  for (size_t i = 0; i < asRects.rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(asRects.rgba[i + c]) - int(asTris.rgba[i + c])) > 40) {
        ++differ;
        break;
      }
  EXPECT_LT(differ, kW * kH / 100) << "rasterising glyphs as triangles moves edges by a pixel at most";
}

TEST_F(CanvasDrawTest, TheSameTextsTwiceRasteriseNoNewGlyphs) {
  BuildBatchedScreen(canvas, kW, kH);
  runFrames(2);
  const int64_t glyphs = GlyphAtlas::TotalRasterizations();
  Canvas* second = Canvas::Create("second");
  second->referenceResolution = {kW, kH};
  BuildBatchedScreen(second, kW, kH);
  runFrames(2);
  EXPECT_EQ(GlyphAtlas::TotalRasterizations(), glyphs);
}

}  // namespace
