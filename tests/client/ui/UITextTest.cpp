// SPDX-License-Identifier: MIT
// Rich text with links and inline images, the flip-book image, the cycling
// text and the frame fitted around a text.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/media/OrvAtlas.h"
#include "client/ui/UIGifImage.h"
#include "client/ui/UIText.h"
#include "client/ui/UITextAnchor.h"
#include "client/ui/UITextGif.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/ScriptTests.h"
#include "support/TestAtlas.h"
#include "support/TestEngine.h"

using namespace orv;
using namespace orv::engine;

namespace {

// The emoji atlas the tests name: "sprite_emoji" with smile and wave0..wave4.
void InstallAtlas() {
  // Sprites are 8 units wide side by side: smile at 0, wave0 at 8, up to wave4 at 40, which fits
  // the 64 wide texture.
  std::vector<test::AtlasSprite> sprites{{"smile", Rect{0, 0, 8, 8}}};
  for (int i = 0; i < 5; ++i) sprites.push_back({"wave" + std::to_string(i), Rect{8.0f * (i + 1), 0, 8, 8}});
  OrvAtlas::OnAtlasLoaded("sprite_emoji", test::MakeSpriteAtlas("sprite_emoji", Texture::Create(64, 16), sprites));
}

// Name of the sprite on view. No image and no sprite both give an empty string, so tests can
// compare "shows nothing" like any other frame.
std::string Shown(UIGifImage* g) {
  Sprite* s = g->image() ? g->image()->sprite().get() : nullptr;
  return s ? s->name() : "";
}

class UITextTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InstallAtlas();
    canvas = Canvas::Create();
  }
  // Adds a new text object on each call. The default box is wide enough to keep the short test
  // strings on one line. Markup is parsed in setText, so text() and the link and image records can
  // be read before a frame runs; boxes and mesh need frames.
  UIText* AddText(const std::string& s, glm::vec2 size = {600, 200}) {
    RectTransform* rt = RectTransform::Create("chat", canvas->transform());
    rt->setSizeDelta(size);
    auto* t = rt->gameObject()->AddComponent<UIText>();
    t->setFontSize(20);
    t->setText(s);
    return t;
  }
  Canvas* canvas = nullptr;
};

TEST_F(UITextTest, ALinkShowsItsTextAndGetsABoxOverItsCharacters) {
  UIText* t = AddText("Take <url=item:12>Sword</url> and go");
  EXPECT_EQ(t->text(), "Take Sword and go");
  ASSERT_EQ(t->urlInfos().size(), 1u);
  const UrlInfo& link = t->urlInfos()[0];
  EXPECT_EQ(link.urlText, "item:12");
  EXPECT_EQ(link.showText, "Sword");
  // Indices count characters of the shown text, not of the markup: "Take " fills 0 to 4, Sword 5
  // to 9, and the end index 10 is one past the d.
  EXPECT_EQ(link.startIndex, 5);
  EXPECT_EQ(link.endIndex, 10);
  EXPECT_FALSE(link.isImageUrl);
  // Two frames, because the pool is laid out from boxes that are only known once the mesh has been
  // built.
  runFrames(2);

  const auto& v = t->mesh().vertices();
  // "Take Sword and go" has 17 characters, and spaces get four vertices too. Character i therefore
  // starts at vertex i * 4, which the checks below rely on.
  ASSERT_EQ(v.size(), 17u * 4);
  const Rect& r = t->urlInfos()[0].rect;
  EXPECT_FLOAT_EQ(r.x, v[5 * 4].position.x) << "starts at the S";
  // The d is character 9; its vertex 38 lies on the right edge, and the box reaches one unit
  // beyond it.
  EXPECT_FLOAT_EQ(r.xMax(), v[9 * 4 + 2].position.x + 1) << "ends after the d";
  EXPECT_LT(r.x, v[4 * 4 + 2].position.x + 10) << "and not far before";
  EXPECT_GT(r.x, v[0].position.x) << "Take is not part of the link";
  EXPECT_EQ(t->urlInfos()[0].color.A8(), 255);

  // The underline: the first pool entry, a tenth of the box high, at its bottom.
  auto pool = t->imagePool();
  ASSERT_EQ(pool.size(), 1u);
  auto* bar = pool[0]->gameObject()->GetComponent<RectTransform>();
  EXPECT_TRUE(pool[0]->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(bar->sizeDelta().x, r.width);
  EXPECT_FLOAT_EQ(bar->sizeDelta().y, r.height / 10);
  EXPECT_EQ(bar->anchoredPosition(), glm::vec2(r.center().x, r.y));
  // Link boxes are in mesh coordinates, measured from the text's pivot. With its anchors on that
  // point, the bar can take the box's position unchanged.
  EXPECT_EQ(bar->anchorMin(), t->rectTransform()->pivot());
  EXPECT_FALSE(pool[0]->image()->raycastTarget) << "pool images never catch clicks";

  // A copy brings the pool along as children and uses it.
  GameObject* copy = Engine::Get().Instantiate(t->gameObject(), canvas->transform());
  runFrames(2);
  auto* copied = copy->GetComponent<UIText>();
  ASSERT_NE(copied, nullptr);
  // One child and not two: the copy must find the bar that was cloned with it instead of making a
  // second one.
  EXPECT_EQ(copy->transform()->childCount(), 1);
  ASSERT_EQ(copied->imagePool().size(), 1u);
  EXPECT_EQ(copied->imagePool()[0]->gameObject()->transform()->parent(), copy->transform());

  // A new text without links keeps the pool and hides the bar.
  t->setText("plain");
  runFrames(2);
  // Pool entries are switched off and kept, ready for the next text that has a link.
  EXPECT_FALSE(pool[0]->gameObject()->activeSelf());
  EXPECT_EQ(t->imagePool().size(), 1u);
}

TEST_F(UITextTest, LinkMarkupVariants) {
  // Each case gives the markup, the text shown and the link targets in order. Markup that is
  // incomplete stays in the text as written, and of nested links the outer one is recorded first.
  const struct {
    std::string in, shown;
    std::vector<std::string> targets;
  } cases[] = {
      {"<url=a>x</url> and <url=a>x</url>", "x and x", {"a"}},  // the same markup twice: one record
      {"<url=a>x</url><url=b>y</url>", "xy", {"a", "b"}},
      {"<url=a>no end", "<url=a>no end", {}},
      {"<url=>x</url>", "<url=>x</url>", {}},  // no target
      {"<url=a><url=b>x</url></url>", "x", {"a", "b"}},
      {"<url=a\n>x</url>", "<url=a\n>x</url>", {}},  // a target does not span lines
      {"<url=\x01\x7f>c\x02</url>", "c\x02", {"\x01\x7f"}},
      {"<url=a>\xff</url>", "\xEF\xBF\xBD", {"a"}},  // invalid bytes repaired first
  };
  for (const auto& c : cases) {
    UIText* t = AddText(c.in);
    EXPECT_EQ(t->text(), c.shown) << c.in;
    std::vector<std::string> targets;
    for (const auto& u : t->urlInfos()) targets.push_back(u.urlText);
    EXPECT_EQ(targets, c.targets) << c.in;
    runFrames(1);
    EXPECT_EQ(t->mesh().vertices().size() % 4, 0u);
    // Hidden so that the texts of earlier cases take no part in the frames of later ones.
    t->gameObject()->SetActive(false);
  }
  // The single record of a repeated link stands for its first occurrence, at 0, not for the one at
  // 6.
  EXPECT_EQ(AddText("<url=a>x</url> and <url=a>x</url>")->urlInfos()[0].startIndex, 0);
}

TEST_F(UITextTest, AnImageSitsOnItsPlaceholderAndPlaysItsFrames) {
  UIText* t = AddText("Hi <quad id=7 a=sprite_emoji s=wave w=30 h=20 c=3 o=4 size=24 /> and "
                      "<quad id=8 a=sprite_emoji s=smile w=24 h=24 c=1 o=0 size=24 />!");
  ASSERT_EQ(t->imageInfos().size(), 2u);
  const ImageInfo& wave = t->imageInfos()[0];
  // A placeholder counts as one character. "Hi " takes characters 0 to 2, so the quad of the first
  // image starts at vertex 3 * 4 = 12.
  EXPECT_EQ(wave.vertexIndex, 12);
  EXPECT_EQ(wave.index, 7);
  EXPECT_EQ(wave.atlasName, "sprite_emoji");
  EXPECT_EQ(wave.spriteName, "wave");
  EXPECT_FLOAT_EQ(wave.width, 30);
  EXPECT_FLOAT_EQ(wave.height, 20);
  EXPECT_EQ(wave.count, 3);
  EXPECT_FLOAT_EQ(wave.offSetY, 4);
  EXPECT_FLOAT_EQ(wave.size, 24);
  runFrames(1);

  const auto& v = t->mesh().vertices();
  const ImageInfo& placed = t->imageInfos()[0];
  // Four vertices on one point cover no area, so the text draws nothing there and leaves the place
  // to the pool image. The corners are kept in the record, as they can no longer be read from the
  // mesh.
  for (int k = 1; k < 4; ++k) EXPECT_EQ(v[12 + k].position, v[12].position) << "the placeholder collapses";
  // The room in the line comes from size=24; the w and h of 30 by 20 only set how large the image
  // is drawn.
  EXPECT_EQ(placed.leftTopVertex.y - placed.rightBottomVertex.y, 24) << "the square of the size attribute";

  // The image is placed one frame after the mesh, from the corners just stored.
  runFrames(1);
  auto pool = t->imagePool();
  ASSERT_EQ(pool.size(), 2u);
  auto* rt = pool[0]->gameObject()->GetComponent<RectTransform>();
  EXPECT_EQ(rt->sizeDelta(), glm::vec2(30, 20));
  // Across, the image is centred on the 24 wide square: left edge + 12. Upwards it stands on the
  // square's bottom edge, with half its height of 20 added, and then goes down by the offset o=4.
  EXPECT_EQ(rt->anchoredPosition(),
            glm::vec2(placed.leftTopVertex.x + 12, placed.rightBottomVertex.y + 10 - 4));
  // Only the c=3 frames asked for are taken, although the atlas has five.
  EXPECT_EQ(pool[0]->sprites.size(), 3u);
  EXPECT_EQ(Shown(pool[1]), "smile") << "c=1: the still sprite named exactly as s";
  EXPECT_TRUE(pool[1]->sprites.empty());

  // Frames wave0, wave1, wave2 every 0.3 s.
  std::vector<std::string> seen;
  for (int i = 0; i < 42; ++i) {
    runFrames(1);
    const std::string s = Shown(pool[0]);
    // Only changes are recorded, so the expected list does not depend on how many frames each
    // sprite stays up.
    if (seen.empty() || seen.back() != s) seen.push_back(s);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"wave0", "wave1", "wave2", "wave0", "wave1"}));

  // A relayout with the same sprite does not start the still image again.
  Sprite* before = pool[1]->image()->sprite().get();
  // Setting the colour forces a new layout. The still image must keep the same sprite object, not
  // just one of the same name.
  t->setColor(Color::White());
  runFrames(2);
  EXPECT_EQ(pool[1]->image()->sprite().get(), before);
}

TEST_F(UITextTest, AMalformedPlaceholderNumberIsTheCallersErrorAndChangesNothing) {
  UIText* t = AddText("before <url=a>b</url>");
  // All three fit the placeholder pattern and fail only when the numbers are converted: a fraction
  // as id, a percent sign in the width, and an id too large for a 32-bit int.
  for (const char* bad : {"<quad id=1.5 a=e s=x w=1 h=1 c=1 o=0 size=9 />", "<quad id=1 a=e s=x w=5% h=1 c=1 o=0 size=9 />",
                          "<quad id=99999999999 a=e s=x w=1 h=1 c=1 o=0 size=9 />"}) {
    EXPECT_THROW(t->setText(bad), std::invalid_argument) << bad;
    // The numbers are checked before anything is replaced, so text and links are still those of
    // the last good call.
    EXPECT_EQ(t->text(), "before b");
    EXPECT_EQ(t->urlInfos().size(), 1u);
  }
  // Placeholders the pattern does not match are plain text.
  t->setText("<quad id=x a=e s=x w=1 h=1 c=1 o=0 size=9 /> <quad id=1 a= s=x />");
  EXPECT_TRUE(t->imageInfos().empty());
}

TEST_F(UITextTest, HostileMarkupIsLaidOutWithoutHarm) {
  std::string deep, manyLinks, unclosed(20000, '<');
  // 1200 nested tags, none of them closed, to strain whatever keeps track of open tags.
  for (int i = 0; i < 300; ++i) deep += "<url=x" + std::to_string(i) + "><b><color=#ff0000><size=30>";
  deep += "core";
  // The targets differ, so no link is merged with another: 2000 links must give 2000 records and
  // 2000 shown letters, as checked at the end.
  for (int i = 0; i < 2000; ++i) manyLinks += "<url=" + std::to_string(i) + ">l</url>";
  // A very long target with no closing tag, which makes the search for the end run over the whole
  // text.
  std::string longTarget = "<url=" + std::string(100000, 'a') + ">x";
  for (const std::string& s : {deep, manyLinks, unclosed, longTarget, std::string("<quad id=1 a=") + std::string(5000, 's')}) {
    UIText* t = AddText(s);
    runFrames(2);
    // Reaching this point without a throw or a hang is the main result; the mesh must also still
    // consist of whole quads.
    EXPECT_EQ(t->mesh().vertices().size() % 4, 0u);
    t->gameObject()->SetActive(false);
  }
  UIText* t = AddText(manyLinks);
  EXPECT_EQ(t->urlInfos().size(), 2000u);
  EXPECT_EQ(t->text().size(), 2000u);
}

class UIGifImageTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InstallAtlas();
    Canvas* canvas = Canvas::Create();
    rt = RectTransform::Create("gif", canvas->transform());
    gif = rt->gameObject()->AddComponent<UIGifImage>();
  }
  // The frames shown, one entry per change, over `seconds`.
  std::vector<std::string> Play(double seconds) {
    std::vector<std::string> seen;
    // Time is counted in nominal frames. The loop also stops once the object is inactive, because
    // a flip-book that has finished its rounds switches its object off.
    for (double t = 0; t < seconds && rt->gameObject()->activeSelf(); t += frameSeconds()) {
      runFrames(1);
      const std::string s = Shown(gif);
      if (seen.empty() || seen.back() != s) seen.push_back(s);
    }
    return seen;
  }
  RectTransform* rt = nullptr;
  UIGifImage* gif = nullptr;
};

TEST_F(UIGifImageTest, PlaysItsRoundsPausesBetweenThemAndFinishesOnce) {
  EXPECT_NE(gif->image(), nullptr) << "the image is added when missing";
  gif->playCount = 2;
  // Longer than the 0.3 s between frames, so the pause between the rounds can be told apart from a
  // normal step.
  gif->roundInterval = 1.0f;
  gif->ResetNowPlayCount();
  int finished = 0, nativeFinished = 0;
  gif->SetCallBack([&] { ++nativeFinished; });
  gif->SetSpriteFromAtlas("sprite_emoji", "wave", 0, 3, 1);
  std::vector<double> changes;
  std::string last;
  // The limit of 200 frames ends the test even if the flip-book never finishes.
  for (int i = 0; i < 200 && rt->gameObject()->activeSelf(); ++i) {
    runFrames(1);
    // The first entry is the change from nothing to wave0, so two rounds of three frames give six
    // entries.
    if (Shown(gif) != last) changes.push_back(Time::time()), last = Shown(gif);
    if (!rt->gameObject()->activeSelf()) ++finished;
  }
  EXPECT_FALSE(rt->gameObject()->activeSelf()) << "deactivated after two rounds";
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(nativeFinished, 1);
  // 0-1-2, a pause of the round interval, 0-1-2.
  ASSERT_EQ(changes.size(), 6u);
  // A change can only fall on a frame, so the measured gaps may differ slightly from the interval.
  EXPECT_NEAR(changes[1] - changes[0], 0.3, 0.04);
  EXPECT_NEAR(changes[2] - changes[1], 0.3, 0.04);
  // This gap runs from the last frame of round one to the first of round two: wave2 stays up
  // during the pause, which is max(0.3, 1.0) = 1.0 s.
  EXPECT_NEAR(changes[3] - changes[2], 1.0, 0.04) << "max(updateInterval, roundInterval)";
  EXPECT_NEAR(changes[4] - changes[3], 0.3, 0.04);

  // Switching the object off is what runs the callbacks, so doing it a second time shows whether
  // they were dropped after the first.
  rt->gameObject()->SetActive(true);
  rt->gameObject()->SetActive(false);
  EXPECT_EQ(nativeFinished, 1) << "the callbacks are forgotten once run";
}

TEST_F(UIGifImageTest, ARoundCanBeAPartOfTheFrames) {
  // Five frames are loaded, but the round covers only frames 0 and 1.
  gif->SetSprite("sprite_emoji", "wave", 5, 0, 0, 1);
  EXPECT_EQ(gif->sprites.size(), 5u);
  std::vector<std::string> seen = Play(2.5);
  // In 2.5 s at 0.3 s a frame there are more than six changes; the rest is cut so that the exact
  // number does not matter. Too few would be padded with empty strings and fail the comparison.
  seen.resize(6);
  EXPECT_EQ(seen, (std::vector<std::string>{"wave0", "wave1", "wave0", "wave1", "wave0", "wave1"}));
  gif->SetSprite("sprite_emoji", "missing", 3);
  // An unknown atlas gives null, not an exception.
  EXPECT_EQ(UIGifImage::FindAtlasSprite("no such atlas", "smile"), nullptr);
  EXPECT_TRUE(gif->sprites.empty());
  EXPECT_FALSE(gif->image()->enabled()) << "no frame shows nothing";
}

TEST_F(UIGifImageTest, BundleFramesWaitForTheirLoadsAndAnEmptyFirstFrameFinishesAtOnce) {
  std::vector<std::pair<std::string, UIGifImage::AssetArrived>> requests;
  // Stands in for the bundle loader: it keeps each request with its callback, so the test decides
  // when and in which order the answers arrive.
  UIGifImage::loader = [&](const std::string& name, const std::string& ab, UIGifImage::AssetArrived done) {
    EXPECT_EQ(ab, "fx/emoji");
    requests.emplace_back(name, std::move(done));
  };
  gif->SetSprite("fx/emoji", "fire_", 1, 3, 2, true, 0, 0, -1);
  ASSERT_EQ(requests.size(), 3u);
  // The third number argument is the count of digits: with 2, frame 1 becomes "01".
  EXPECT_EQ(requests[0].first, "fire_01");
  EXPECT_EQ(requests[2].first, "fire_03");
  // Counts the answers still outstanding; playing cannot begin before it reaches zero.
  EXPECT_EQ(gif->m_LoadCount, 3);
  EXPECT_EQ(gif->image()->blend(), BlendMode::Additive);
  auto tex = Texture::Create(4, 4, "fire_03");
  requests[2].second(tex);  // a texture becomes a sprite over it
  // A null answer means the asset did not load. It leaves its frame empty but still counts as an
  // answer.
  requests[1].second(nullptr);
  runFrames(20);
  EXPECT_EQ(Shown(gif), "") << "nothing plays while loads are pending";
  int finished = 0;
  gif->SetCallBack([&] { ++finished; });
  requests[0].second(nullptr);  // the first frame stays empty
  // No frame has run since the last answer, so the start and the finish both happen inside that
  // callback: an empty first frame means there is nothing to play.
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(gif->end_index, 2);
  // The answers came in the order 3, 2, 1, yet this sprite sits in slot 2: each answer goes to the
  // frame it was requested for.
  ASSERT_NE(gif->sprites[2], nullptr);
  EXPECT_EQ(gif->sprites[2]->rect().width, 4);

  // A later SetSprite makes the answers of the earlier one count for nothing.
  requests.clear();
  gif->SetSprite("fx/emoji", "fire_", 0, 0, 0, false, 0, 0, -1);
  ASSERT_EQ(requests.size(), 1u);
  // With 0 digits no number is added and the name is used as it is.
  EXPECT_EQ(requests[0].first, "fire_");
  gif->SetSprite("sprite_emoji", "smile", 1);
  // This answer belongs to a request that the smile call has replaced, so it must not touch the
  // image.
  requests[0].second(tex);
  EXPECT_EQ(Shown(gif), "smile");
}

class UITextHelpersTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    canvas = Canvas::Create();
  }
  Canvas* canvas = nullptr;
};

// The list wraps around: after the third string comes the first again, with 0.5 s between changes.
// Recording only changes gives five entries over the 75 frames.
TEST_F(UITextHelpersTest, TextGifCyclesItsStrings) {
  RectTransform* rt = RectTransform::Create("dots", canvas->transform());
  auto* gif = rt->gameObject()->AddComponent<UITextGif>();
  ASSERT_TRUE(gif->baseText) << "the text is added when missing";
  gif->texts = {".", "..", "..."};
  gif->interval = 0.5f;
  std::vector<std::string> seen;
  for (int i = 0; i < 75; ++i) {
    runFrames(1);
    if (seen.empty() || seen.back() != gif->baseText->text()) seen.push_back(gif->baseText->text());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{".", "..", "...", ".", ".."}));
}

TEST_F(UITextHelpersTest, TextAnchorFitsItsFrameAroundTheTextWithTheMargins) {
  RectTransform* trt = RectTransform::Create("line", canvas->transform());
  trt->setAnchors({0.5f, 0}, {0.5f, 0});
  trt->setAnchoredPosition({10, 20});
  auto* text = trt->gameObject()->AddComponent<Text>();
  text->setFontSize(20);
  // Keeps the text on one line however narrow its box is, so the width grows with the string.
  text->setHorizontalOverflow(HorizontalWrapMode::Overflow);
  text->setText("Hello");
  RectTransform* frt = RectTransform::Create("bubble", canvas->transform());
  auto* anchor = frt->gameObject()->AddComponent<UITextAnchor>();
  anchor->target = text;
  anchor->leftOffset = -5;
  anchor->rightOffset = 6;
  anchor->buttomOffset = -7;
  anchor->topOffset = 8;
  runFrames(1);
  const float w = text->preferredWidth(), h = text->preferredHeight();
  ASSERT_GT(w, 0);
  // The frame takes over the anchors of the text, so the offsets of both are measured from the
  // same point.
  EXPECT_EQ(frt->anchorMin(), glm::vec2(0.5f, 0));
  // Across, the text reaches half its width to each side of x = 10, and leftOffset -5 moves the
  // left edge further out. The bottom is 20 - 7 = 13.
  EXPECT_EQ(frt->offsetMin(), glm::vec2(10 - 5 - w * 0.5f, 20 - 7));
  // The right edge is 16 + w / 2. The top is the text's y plus its full height and the margin: 28
  // + h.
  EXPECT_EQ(frt->offsetMax(), glm::vec2(10 + 6 + w * 0.5f, 20 + 8 + h));

  text->setText("Hello, a longer line");
  runFrames(1);
  EXPECT_GT(frt->offsetMax().x, 10 + 6 + w * 0.5f) << "refitted when the text changes";
}

}  // namespace

namespace {

class UITextScriptTest : public test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    InstallAtlas();
    Canvas* canvas = Canvas::Create();
    // The objects are made here and looked up by name in the script, which adds the components
    // itself.
    RectTransform::Create("line", canvas->transform())->setSizeDelta({600, 100});
    RectTransform::Create("gif", canvas->transform());
  }
};

TEST_F(UITextScriptTest, ScriptsSetTextsClickLinksAndDriveFlipBooks) {
  ASSERT_EQ(Run(R"(
    Text.clicks = {}  -- the script entry sits beside the engine's Text class
    function Text.OnClickUrl(target, pos) table.insert(Text.clicks, target .. "@" .. math.floor(pos.x)) end
    line = GameObject.Find("line"):AddComponent("UIText")
    line.fontSize = 20
    line.text = "Take <url=item:12>Sword</url> now"
    shown = line.text
    ok, err = pcall(function() line.text = "<quad id=1.5 a=e s=x w=1 h=1 c=1 o=0 size=9 />" end)

    gif = GameObject.Find("gif"):AddComponent("UIGifImage")
    gif:SetSprite("sprite_emoji", "wave", 3)
    gif.updateInterval = 0.5
    frames = #gif.sprites
    done = 0
    gif:SetCallBackLuaFun(function(a) done = done + a end, {5})
  )"), "");
  // Reading the property back gives the shown text, with the markup gone.
  EXPECT_TRUE(Eval("shown == 'Take Sword now'"));
  // The exception from setText reaches the script as an ordinary error that pcall can catch, with
  // its message intact.
  EXPECT_TRUE(Eval("not ok and tostring(err):find('malformed') ~= nil"));
  EXPECT_TRUE(Eval("frames == 3 and gif.image ~= nil"));
  runFrames(2);
  UIText* line = nullptr;
  for (const auto& go : Engine::Get().objects())
    if (go->name() == "line") line = go->GetComponent<UIText>();
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->urlInfos().size(), 1u);
  const Rect world = line->rectTransform()->GetWorldRect();
  // The link box is relative to the pivot, so the pivot's world position, min + size * pivot, is
  // added to the box's centre to get a point to click.
  const glm::vec2 at = world.min() + world.size() * line->rectTransform()->pivot() + line->urlInfos()[0].rect.center();
  // A real click through the event system, one from the script, one beside the link.
  EventSystem::EnsureExists()->SimulateClick(at);
  ASSERT_EQ(Run("line:OnPointerClick(Vector2(" + std::to_string(at.x) + ", " + std::to_string(at.y) + "))"), "");
  // 200 units to the right there is no link, so this call must add nothing: two clicks in all.
  ASSERT_EQ(Run("line:OnPointerClick(Vector2(" + std::to_string(at.x + 200) + ", " + std::to_string(at.y) + "))"), "");
  // The script rounds x down and the cast cuts off the fraction, which agree as x is positive
  // here.
  const std::string expected = "'item:12@" + std::to_string(static_cast<int>(at.x)) + "'";
  EXPECT_TRUE(Eval("#Text.clicks == 2 and Text.clicks[1] == " + expected + " and Text.clicks[2] == " + expected));

  ASSERT_EQ(Run("gif.gameObject:SetActive(false)"), "");
  // Switching the object off ends the flip-book and calls the script function with the stored
  // arguments: 0 + 5 = 5.
  EXPECT_TRUE(Eval("done == 5"));
}

}  // namespace
