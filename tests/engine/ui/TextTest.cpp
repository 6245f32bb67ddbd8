// SPDX-License-Identifier: MIT
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/UiTestEngine.h"

using namespace orv::engine;

namespace {

// Keeps the text of each line, in order, and drops positions and widths, so a whole layout can be
// compared with one vector.
std::vector<std::string> LineTexts(const TextLayout& l) {
  std::vector<std::string> out;
  for (const auto& line : l.lines) out.push_back(line.text);
  return out;
}

TEST(TextGenerator, SanitizeReplacesEveryInvalidSequence) {
  // UTF-8 for U+FFFD. The cases fix how many of them a bad run yields: E4 B8 is a proper beginning
  // of a sequence and becomes one, while in E0 80 AF the second byte can never follow the first,
  // so each byte becomes its own.
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    // std::string, because the last case holds a zero byte and needs an explicit length. The E4
    // case is written as two literals since a hex escape would otherwise take the following 'a' as
    // another digit.
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},  // 中文
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // outside the BMP
      {"a\x80z", "a" + r + "z"},                                 // stray continuation byte
      {"\xC0\xAF", r + r},                                       // overlong '/'
      {"\xE0\x80\xAF", r + r + r},                               // overlong, three bytes
      {"\xED\xA0\x80", r + r + r},                               // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},                       // above U+10FFFF
      {"\xE4\xB8\xE4\xB8\xAD", r + "\xE4\xB8\xAD"},              // cut short by a new sequence
      {"\xE4\xB8", r},                                           // cut short at the end
      {"\xE4"
       "a",
       r + "a"},  // cut short before ASCII
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(TextGenerator::SanitizeUtf8(c.in), c.out) << c.in;
}

// Each test gets a fresh fixture, but inside one test the settings carry over from one Layout call
// to the next.
class TextLayoutTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use font without a
  // null check.
  void SetUp() override {
    font = Font::Default();
    ASSERT_TRUE(font) << "the CJK font of fonts-droid-fallback is needed: " << Font::FindDefaultPath();
    s.font = font.get();
    s.pixelSize = 20;
  }
  std::shared_ptr<Font> font;
  TextGenerationSettings s;
};

TEST_F(TextLayoutTest, DefaultFontIsDroidSansFallbackWithALatinFallback) {
  EXPECT_NE(Font::FindDefaultPath().find("DroidSansFallback"), std::string::npos) << Font::FindDefaultPath();
  const auto chain = font->Chain(20);
  ASSERT_FALSE(chain.empty());
  // The CJK font has no Latin letters: some font of the chain must have each.
  for (uint32_t cp : {uint32_t{'A'}, uint32_t{'z'}, uint32_t{'?'}, uint32_t{0x4E2D}, uint32_t{0xFF0C}}) {
    bool provided = false;
    for (TTF_Font* f : chain) provided = provided || TTF_GlyphIsProvided32(f, cp);
    EXPECT_TRUE(provided) << "no font for U+" << std::hex << cp;
  }
  EXPECT_TRUE(TTF_GlyphIsProvided32(chain.front(), 0x4E2D)) << "CJK comes from the first font";
}

TEST_F(TextLayoutTest, ChineseWrapsBetweenCharactersWithinTheWidth) {
  const std::string text = "遊戲版本不符，前往下載新版本？";
  // Fifteen characters of about 20 pixels each need some 300 pixels, so a width of 100 gives at
  // least three lines. The height is large enough that truncation plays no part.
  s.boxWidth = 100;
  s.boxHeight = 1000;
  const TextLayout l = TextGenerator::Layout(text, s);
  ASSERT_TRUE(l.ok);
  ASSERT_GE(l.lines.size(), 3u);
  std::string joined;
  for (const auto& line : l.lines) {
    EXPECT_LE(line.width, 100) << line.text;
    EXPECT_GT(line.width, 0);
    // With a start position of 0, rfind can match only at the beginning of the line, so this is a
    // starts-with test.
    EXPECT_NE(line.text.rfind("，", 0), 0u) << "closing punctuation does not start a line";
    EXPECT_NE(line.text.rfind("？", 0), 0u) << "closing punctuation does not start a line";
    joined += line.text;
  }
  EXPECT_EQ(joined, text) << "nothing lost or repeated";
  EXPECT_EQ(l.lines[1].y - l.lines[0].y, l.lines[2].y - l.lines[1].y);
}

TEST_F(TextLayoutTest, LatinWrapsAtSpacesAndLineFeedsBreak) {
  s.boxWidth = 200;
  s.boxHeight = 1000;
  const TextLayout l = TextGenerator::Layout("Game vision not matched, go to download new vision?\nConfirm", s);
  ASSERT_TRUE(l.ok);
  ASSERT_GE(l.lines.size(), 3u);
  for (const auto& line : l.lines) {
    EXPECT_LE(line.width, 200) << line.text;
    EXPECT_NE(line.text.front(), ' ');
    EXPECT_NE(line.text.back(), ' ');
  }
  EXPECT_EQ(l.lines.back().text, "Confirm");
  std::string joined;
  // The space at which a line wraps belongs to neither line, so one is put back here. The loop
  // stops before the last line, which follows a line feed and not a wrap.
  for (size_t i = 0; i + 1 < l.lines.size(); ++i) joined += (i ? " " : "") + l.lines[i].text;
  EXPECT_EQ(joined, "Game vision not matched, go to download new vision?") << "words are never split";

  // A word longer than the line is split where it must be, and nothing loops.
  s.boxWidth = 30;
  const TextLayout narrow = TextGenerator::Layout("Supercalifragilistic", s);
  std::string rejoined;
  for (const auto& line : narrow.lines) rejoined += line.text;
  EXPECT_EQ(rejoined, "Supercalifragilistic");
  EXPECT_GT(narrow.lines.size(), 2u);
}

TEST_F(TextLayoutTest, AlignmentOverflowAndTruncation) {
  s.boxWidth = 400;
  s.boxHeight = 1000;
  s.alignment = TextAnchor::MiddleCenter;
  TextLayout l = TextGenerator::Layout("確定\n確定確定確定", s);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].x, (l.width - l.lines[0].width) / 2);
  // The longer line starts at 0 although the box is 400 wide and the text is centred: lines are
  // aligned within the layout's own width, which is that of the widest line.
  EXPECT_EQ(l.lines[1].x, 0);
  s.alignment = TextAnchor::LowerRight;
  l = TextGenerator::Layout("確定\n確定確定確定", s);
  EXPECT_EQ(l.lines[0].x, l.width - l.lines[0].width);

  // Truncation keeps only lines that fit the box height.
  s.boxWidth = 60;
  s.boxHeight = 30;
  // At about 20 pixels a character, 60 pixels hold three, so ten characters want about four lines;
  // a height of 30 has room for one.
  EXPECT_EQ(TextGenerator::Layout("一二三四五六七八九十", s).lines.size(), 1u);
  s.verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_GT(TextGenerator::Layout("一二三四五六七八九十", s).lines.size(), 1u);
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  EXPECT_EQ(LineTexts(TextGenerator::Layout("一二三四五六七八九十", s)),
            std::vector<std::string>{"一二三四五六七八九十"});

  // Bytes that are not UTF-8 are drawn as replacement characters, not skipped over.
  EXPECT_EQ(LineTexts(TextGenerator::Layout("a\xFF"
                                            "b",
                                            s)),
            std::vector<std::string>{"a\xEF\xBF\xBD"
                                     "b"});
}

// A world renderer that fills the whole frame, to show the UI draws over it.
class FullScreenFill : public Renderer {
  ORV_COMPONENT(FullScreenFill)

 public:
  void Render(RenderContext& ctx) override {
    if (!ctx.device.renderer()) return;
    // Red of 200 with no blue differs from the white text and the blue panel in the pixel checks,
    // and still passes the 128 threshold used to look for stray pixels.
    SDL_SetRenderDrawColor(ctx.device.renderer(), 200, 0, 0, 255);
    SDL_RenderFillRect(ctx.device.renderer(), nullptr);
  }
};

class TextRenderTest : public orv::test::UiTestEngine {
 protected:
  // The headless software renderer is asked for, because ReadFrame reads real pixels through the
  // SDL renderer.
  void SetUp() override { Start(800, 600, true); }
};

TEST_F(TextRenderTest, StaticTextIsRasterisedOnceAndRedrawnFromCache) {
  Canvas* canvas = Canvas::Create();
  RectTransform* rt = RectTransform::Create("label", canvas->transform());
  rt->setSizeDelta({300, 60});
  auto* text = rt->gameObject()->AddComponent<Text>();
  text->setText("系統");
  text->setFontSize(30);
  runFrames(5);
  EXPECT_EQ(text->rasterizations(), 1);
  text->setColor(Color::FromBytes(255, 0, 0));
  rt->setAnchoredPosition({20, 0});
  runFrames(2);
  EXPECT_EQ(text->rasterizations(), 1) << "colour and position reuse the texture";
  text->setText("System");
  runFrames(2);
  EXPECT_EQ(text->rasterizations(), 2);
  text->setFontSize(40);
  runFrames(1);
  EXPECT_EQ(text->rasterizations(), 3);
}

TEST_F(TextRenderTest, UiDrawsOverWorldRenderersAndTextLeavesInk) {
  GameObject::Create("camera")->AddComponent<Camera>();
  GameObject* world = GameObject::Create("world");
  world->AddComponent<FullScreenFill>()->sortingOrder = 30000;
  Canvas* canvas = Canvas::Create();
  RectTransform* panel = RectTransform::Create("panel", canvas->transform());
  // Centred on the 800 x 600 screen, the panel covers x 200 to 600 and y 200 to 400, which gives
  // the sample points below.
  panel->setSizeDelta({400, 200});
  panel->gameObject()->AddComponent<Image>()->setColor(Color::FromBytes(0, 0, 255));
  RectTransform* label = RectTransform::Create("label", panel);
  label->StretchToParent();
  auto* text = label->gameObject()->AddComponent<Text>();
  text->setText("遊戲版本不符");
  text->setFontSize(40);
  text->setColor(Color::White());
  text->setAlignment(TextAnchor::MiddleCenter);
  runFrames(1);

  const Frame f = ReadFrame();
  EXPECT_EQ(f.At(10, 10).r, 200) << "the world fill outside the panel";
  EXPECT_EQ(f.At(210, 210).b, 255) << "panel corner (SDL y down)";
  EXPECT_EQ(f.At(210, 210).r, 0);
  // White glyph pixels in the middle of the panel, none far from the text.
  int ink = 0;
  // A box of 300 x 60 pixels around the screen centre. Both channels are tested because the fill
  // is bright only in red and the panel only in blue.
  for (int y = 270; y < 330; ++y)
    for (int x = 250; x < 550; ++x) ink += f.At(x, y).r > 128 && f.At(x, y).b > 128;
  EXPECT_GT(ink, 200);
  int stray = 0;
  // A strip just inside the panel's top edge, well above the centred text. Red alone is enough
  // here: it catches glyph pixels as well as the world fill showing through.
  for (int y = 205; y < 240; ++y)
    for (int x = 205; x < 595; ++x) stray += f.At(x, y).r > 128;
  EXPECT_EQ(stray, 0);
}

}  // namespace
