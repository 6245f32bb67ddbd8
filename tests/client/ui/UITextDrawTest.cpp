// SPDX-License-Identifier: MIT
// Chat text as drawn on the software renderer: CJK and Latin, mixed sizes,
// an underlined link, inline images on their placeholders, line breaks, and
// an outlined and a shadowed line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "client/media/OrvAtlas.h"
#include "client/ui/UIGifImage.h"
#include "client/ui/UIText.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/UiTestEngine.h"
#include "support/GoldenImage.h"
#include "support/TestAtlas.h"
#include "support/TestEngine.h"
#include "support/TestUi.h"

using namespace orv;
using namespace orv::engine;

namespace {

// A 16 x 16 face: a yellow disc with two eyes and a mouth, in `tone`.
void DrawFace(Texture& tex, int x0, Color tone) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Measured from 7.5, the middle of pixels 0 to 15, so that the disc is symmetric.
      const float dx = static_cast<float>(x) - 7.5f, dy = static_cast<float>(y) - 7.5f;
      const float r = std::sqrt(dx * dx + dy * dy);
      Color c(0, 0, 0, 0);
      if (r < 7.5f) c = tone;
      // The eyes cover columns 4 to 5 and 10 to 11 in rows 9 to 11; the mouth covers columns 4 to
      // 11 in rows 4 and 5. All of it lies inside the disc, and what is outside the disc stays
      // transparent.
      if (r < 7.5f && ((std::abs(dx + 3) < 1.2f && std::abs(dy - 2.5f) < 1.2f) ||
                       (std::abs(dx - 3) < 1.2f && std::abs(dy - 2.5f) < 1.2f) ||
                       (dy < -2 && dy > -4 && std::abs(dx) < 4)))
        c = Color(0.3f, 0.15f, 0.05f, 1);
      tex.SetPixel(x0 + x, y, c);  // rows from the bottom: the mouth is low
    }
}

// Sets up a 480 by 200 software-rendered screen with a small emoji atlas and a dark background,
// and offers helpers to place boxes and text lines on it.
class UITextDrawTest : public test::UiTestEngine {
 protected:
  static constexpr int kW = 480, kH = 200;
  void SetUp() override {
    Start(kW, kH, true);
    // Without a default font there would be no glyphs to compare, so the set-up stops here.
    ASSERT_TRUE(Font::Default());
    auto tex = Texture::Create(64, 16, "emoji_page");
    DrawFace(*tex, 0, Color(1, 0.85f, 0.2f, 1));
    DrawFace(*tex, 16, Color(0.4f, 0.9f, 0.5f, 1));
    DrawFace(*tex, 32, Color(0.5f, 0.7f, 1, 1));
    DrawFace(*tex, 48, Color(1, 0.5f, 0.6f, 1));
    tex->Apply();
    std::vector<test::AtlasSprite> sprites{{"smile", Rect{0, 0, 16, 16}}};
    // The three wave frames start at x = 16, 32 and 48, exactly where the second to fourth faces
    // were drawn; smile is the face at 0.
    for (int i = 0; i < 3; ++i) sprites.push_back({"wave" + std::to_string(i), Rect{16.0f * (i + 1), 0, 16, 16}});
    // Hands the atlas over as if its load had just finished, so the a=sprite_emoji in the markup
    // finds it without any loader.
    OrvAtlas::OnAtlasLoaded("sprite_emoji", test::MakeSpriteAtlas("sprite_emoji", tex, sprites));
    canvas = Canvas::Create();
    // The reference size equals the screen size, so one canvas unit is one pixel and the boxes
    // below can be read as pixels.
    canvas->referenceResolution = {kW, kH};
    Box("bg", 0, 0, kW, kH)->gameObject()->AddComponent<Image>()->setColor(Color::FromBytes(24, 28, 40));
  }
  void TearDown() override {
    // The atlases are class state and would outlive the fixture; they are dropped while the engine
    // is still up.
    OrvAtlas::ResetClassStateForTests();
    UiTestEngine::TearDown();
  }
  RectTransform* Box(const char* name, float x, float y, float w, float h) {
    return orv::test::CornerRect(name, canvas->transform(), x, y, w, h);
  }
  UIText* Line(const char* name, float x, float y, float w, float h, const std::string& s, int size = 18) {
    auto* t = Box(name, x, y, w, h)->gameObject()->AddComponent<UIText>();
    t->setFontSize(size);
    t->setColor(Color::White());
    t->setText(s);
    return t;
  }
  Canvas* canvas = nullptr;
};

TEST_F(UITextDrawTest, ChatLinesWithALinkImagesSizesAndBreaks) {
  Line("chat", 8, 70, 300, 125,
       "<color=#ffcc00>小明</color>: 你好！Take <url=item:12><color=#66ccff>[Sword]</color></url> now "
       "<quad id=1 a=sprite_emoji s=smile w=20 h=20 c=1 o=2 size=20 /> and "
       "<quad id=2 a=sprite_emoji s=wave w=20 h=20 c=3 o=2 size=20 />\n"
       "<size=28>大</size>字 <b>bold</b> <i>italic</i> 中文混排，breaks where the line is full.");
  // A light ground, on which the dark red outline and the black shadow stand out. It spans x 314
  // to 474 and y 96 to 194 and so holds both text boxes, and it is created before them so that it
  // is drawn beneath.
  Box("panel", 314, 96, 160, 98)->gameObject()->AddComponent<Image>()->setColor(Color::FromBytes(190, 196, 210));
  auto* outlined = Line("outlined", 320, 150, 150, 40, "<color=#ffe080>描边 Outline</color>", 20);
  outlined->gameObject()->AddComponent<Outline>()->setEffectColor(Color(0.6f, 0.1f, 0.1f, 1));
  auto* shadowed = Line("shadowed", 320, 100, 150, 40, "陰影 Shadow", 20);
  auto* shadow = shadowed->gameObject()->AddComponent<Shadow>();
  shadow->setEffectDistance({2, -2});
  shadow->setEffectColor(Color(0, 0, 0, 0.8f));
  // Thirty ideographs at size 16 take about 480 units, more than the 464 of the box, so the first
  // break has to fall inside the unspaced run, close to the comma.
  Line("long", 8, 8, 464, 56,
       "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十，句號不在行首。A long Latin "
       "sentence wraps at spaces only.",
       16);
  runFrames(3);  // mesh, pool layout, first frames
  // One picture holds all the cases, so a change in any of them, be it wrapping, link bar, image
  // position or effect, shows up here.
  EXPECT_TRUE(test::MatchesGolden(test::ReadFrame(engine().device()), "client/ui/golden/chat_text.png", 4));
}

}  // namespace
