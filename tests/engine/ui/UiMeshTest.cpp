// SPDX-License-Identifier: MIT
// Meshes, mesh modifiers, the glyph atlas and the canvas rebuild queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestEngine.h"

using namespace orv::engine;

namespace {

// Colours the top edge of every quad one colour and the bottom another.
class TestGradient : public BaseMeshEffect {
  ORV_COMPONENT(TestGradient)

 public:
  glm::u8vec4 top{255, 0, 0, 255}, bottom{0, 0, 255, 255};
  void ModifyMesh(VertexHelper& vh) override {
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      UIVertex v = vh.PopulateUIVertex(i);
      // Corners run top-left, top-right, bottom-right, bottom-left in each quad, so remainders 0
      // and 1 are the top edge and 2 and 3 the bottom. The vertex v is a copy, hence the write
      // back.
      v.color = (i % 4 < 2) ? top : bottom;
      vh.SetUIVertex(v, i);
    }
  }
};

// Appends a copy of every quad shifted by (2, -2), drawn first (a shadow).
class TestShadow : public BaseMeshEffect {
  ORV_COMPONENT(TestShadow)

 public:
  void ModifyMesh(VertexHelper& vh) override {
    // Copied before Clear, which empties the list that is read here; both passes below work from
    // the copy.
    std::vector<UIVertex> original = vh.vertices();
    vh.Clear();
    for (size_t q = 0; q + 3 < original.size(); q += 4) {
      std::array<UIVertex, 4> quad{original[q], original[q + 1], original[q + 2], original[q + 3]};
      for (auto& v : quad) v.position += glm::vec2(2, -2), v.color = {0, 0, 0, 128};
      vh.AddUIVertexQuad(quad);
    }
    // A separate second pass puts every original after every shadow, so no shadow covers a
    // neighbouring quad.
    for (size_t q = 0; q + 3 < original.size(); q += 4)
      vh.AddUIVertexQuad({original[q], original[q + 1], original[q + 2], original[q + 3]});
  }
};

// A modifier that leaves triangles pointing past the vertices.
class BrokenModifier : public BaseMeshEffect {
  ORV_COMPONENT(BrokenModifier)

 public:
  void ModifyMesh(VertexHelper& vh) override { vh.AddTriangle(0, 1, 999); }
};

class UiMeshTest : public orv::test::UiTestEngine {
 protected:
  void SetUp() override {
    Start(800, 600);
    ASSERT_TRUE(Font::Default()) << "the CJK font of fonts-droid-fallback is needed";
    canvas = Canvas::Create();
  }
  // Adds a text of font size 20 to the canvas, after any text added before it. Its mesh is filled
  // in by the next runFrames, so a test must run a frame before reading the vertices.
  Text* AddText(const std::string& name, const std::string& s, glm::vec2 size = {400, 100}) {
    RectTransform* rt = RectTransform::Create(name, canvas->transform());
    rt->setSizeDelta(size);
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->setFontSize(20);
    t->setText(s);
    return t;
  }
  Canvas* canvas = nullptr;
};

TEST_F(UiMeshTest, TextHasFourVerticesPerCharacterInTextOrder) {
  const struct {
    std::string text;
    int characters;
  } cases[] = {
      {"Sword", 5}, {"a b", 3}, {"中文\nab", 5}, {"遊戲 Game，確定", 10}, {"a\xFF", 2}, {"", 0}, {"  ", 2},
  };
  // The counts are of characters, not bytes or visible glyphs: the third case is 2 + 1 + 2 with
  // its line feed, and the stray byte FF counts as the one replacement character it turns into.
  // Empty text gives an empty mesh.
  for (const auto& c : cases) {
    Text* t = AddText("t", c.text);
    runFrames(1);
    const auto& verts = t->mesh().vertices();
    ASSERT_EQ(verts.size(), static_cast<size_t>(c.characters) * 4) << c.text;
    EXPECT_TRUE(t->mesh().IsQuadList()) << c.text;
    // Characters on one line run left to right: each top-left is at or
    // right of the previous one's.
    const auto& layout = t->CurrentLayout();
    // Starts at 1 to compare with the previous character, so the empty text runs no round. A step
    // to another line is skipped, as x starts again there.
    for (size_t i = 1; i < layout.characters.size(); ++i)
      if (layout.characters[i].line == layout.characters[i - 1].line) {
        EXPECT_GE(verts[i * 4].position.x, verts[(i - 1) * 4].position.x - 0.01f) << c.text << " at " << i;
      }
    t->gameObject()->SetActive(false);
  }

  // Ink where there are glyphs, nothing drawn for a space and a line feed.
  Text* t = AddText("mixed", "A 中\nB");
  runFrames(1);
  // The quads are A, space, 中, line feed, B, so vertex 16 is the top-left corner of B. Y grows
  // upwards, which makes a smaller y the lower line.
  const auto& v = t->mesh().vertices();
  auto quadAlpha = [&](int c) { return v[static_cast<size_t>(c) * 4].color.a; };
  auto quadWidth = [&](int c) { return v[static_cast<size_t>(c) * 4 + 1].position.x - v[static_cast<size_t>(c) * 4].position.x; };
  EXPECT_GT(quadAlpha(0), 0);
  EXPECT_GT(quadWidth(0), 0);
  EXPECT_EQ(quadAlpha(1), 0) << "space";
  EXPECT_GT(quadWidth(1), 0) << "a space keeps its box, for link boxes built from character quads";
  EXPECT_GT(quadAlpha(2), 0);
  EXPECT_EQ(quadAlpha(3), 0) << "line feed";
  EXPECT_EQ(quadWidth(3), 0) << "line feed collapses to a point";
  EXPECT_LT(v[16].position.y, v[0].position.y) << "the character after the line feed is on the next line";
}

TEST_F(UiMeshTest, RichTextKeepsFourVerticesPerTagCharacterAndStylesTheRest) {
  Text* t = AddText("rich", "<b>A</b>B<color=#ff0000>C</color>");
  t->setSupportRichText(true);
  runFrames(1);
  // Character indices: 0 to 2 the opening bold tag, 3 the A, 4 to 7 its closing tag, 8 the B, 9 to
  // 23 the opening colour tag, 24 the C, 25 to 32 its closing tag; 33 in all.
  const auto& v = t->mesh().vertices();
  ASSERT_EQ(v.size(), 33u * 4) << "tag characters keep their vertices";
  auto quad = [&](int c) { return &v[static_cast<size_t>(c) * 4]; };
  for (int c : {0, 1, 2, 4, 5, 6, 7, 9, 10, 23, 25, 32}) {
    EXPECT_EQ(quad(c)[0].color.a, 0) << "markup draws nothing, character " << c;
    EXPECT_EQ(quad(c)[0].position, quad(c)[2].position) << "markup takes no room, character " << c;
  }
  const UIVertex* a = quad(3);
  const UIVertex* b = quad(8);
  const UIVertex* c = quad(24);
  EXPECT_GT(a[0].color.a, 0);
  EXPECT_NE(a[0].texture, b[0].texture) << "bold draws from the bold glyph page";
  EXPECT_EQ(c[0].color, glm::u8vec4(255, 0, 0, 255));
  EXPECT_EQ(b[0].color, glm::u8vec4(50, 50, 50, 255)) << "the text colour outside the colour tag";
  EXPECT_GT(b[0].position.x, a[1].position.x - 0.01f);

  // A quad placeholder is a square of its size at the tag's first character.
  Text* q = AddText("quad", "x<quad id=1 a=emoji s=smile w=30 h=30 c=1 o=0 size=24 />y");
  q->setSupportRichText(true);
  runFrames(1);
  const auto& qv = q->mesh().vertices();
  const auto& ql = q->CurrentLayout();
  ASSERT_EQ(qv.size(), ql.characters.size() * 4);
  // The x is character 0, so the tag begins at character 1 and its square is vertices 4 to 7. The
  // size value of 24 sets both sides; w and h of 30 do not.
  const glm::vec2 tl = qv[4].position, br = qv[6].position;
  EXPECT_NEAR(br.x - tl.x, 24.0f, 0.01f);
  EXPECT_NEAR(tl.y - br.y, 24.0f, 0.01f);
  EXPECT_EQ(qv[4].color.a, 0);
  const size_t y = ql.characters.size() - 1;
  EXPECT_EQ(ql.characters[y].x - ql.characters[1].x, 24) << "the next character after the square";

  // Mixed sizes: the line grows to the tallest, glyphs share the baseline.
  Text* plain = AddText("plain", "aBc");
  Text* big = AddText("big", "a<size=40>B</size>c");
  big->setSupportRichText(true);
  runFrames(1);
  // Size 40 against 20 should come near a factor of 2; 1.6 leaves room for rounding.
  EXPECT_GT(big->preferredHeight(), plain->preferredHeight() * 1.6f);
  const auto& bv = big->mesh().vertices();
  const size_t bIndex = 10;  // after "a<size=40>"
  EXPECT_GT(bv[bIndex * 4].position.y - bv[bIndex * 4 + 2].position.y,
            1.6f * (plain->mesh().vertices()[4].position.y - plain->mesh().vertices()[6].position.y));
  EXPECT_NE(bv[bIndex * 4].texture, bv[0].texture);
}

TEST_F(UiMeshTest, MalformedMarkupIsShownAsText) {
  const struct {
    const char* text;
    int drawn;  // glyphs with ink
  } cases[] = {
      {"<b", 2},
      {"a</b>", 5},
      {"<i>a</b>", 5},
      {"<color=#zz0000>x", 16},
      {"<color=red>x", 12},
      {"<size=abc>x", 11},
      {"<size=0>x", 9},
      {"<quad size=5>", 12},  // no closing "/": text (the space draws nothing)
      {"<<b>>", 2},
      {"<b>open", 4},
      {"<size=99999999999>x", 1 + 18},
  };
  // A tag that cannot be read counts all its characters as ink: the bad hex colour gives 15 for
  // the tag plus 1 for x. Valid tags beside broken ones still work, so the italic case draws only
  // the a and the unmatched closing tag, 1 + 4, and a bold tag left open still hides its own 3
  // characters.
  for (const auto& c : cases) {
    Text* t = AddText("m", c.text);
    t->setSupportRichText(true);
    runFrames(1);
    int drawn = 0;
    const auto& v = t->mesh().vertices();
    for (size_t i = 0; i < v.size(); i += 4) drawn += v[i].color.a > 0;
    EXPECT_EQ(drawn, c.drawn) << c.text;
    EXPECT_EQ(v.size(), t->CurrentLayout().characters.size() * 4) << c.text;
    t->gameObject()->SetActive(false);
  }
}

TEST_F(UiMeshTest, ModifiersEditTheBuiltMeshInComponentOrderAndMarkItDirty) {
  RectTransform* rt = RectTransform::Create("img", canvas->transform());
  rt->setSizeDelta({100, 50});
  auto* img = rt->gameObject()->AddComponent<Image>();
  runFrames(1);
  ASSERT_EQ(img->mesh().currentVertCount(), 4);
  EXPECT_EQ(img->mesh().vertices()[0].position, glm::vec2(-50, 25)) << "top-left of the rect, pivot at the centre";
  EXPECT_EQ(img->mesh().vertices()[2].position, glm::vec2(50, -25));

  auto* gradient = rt->gameObject()->AddComponent<TestGradient>();
  // The order of adding matters. The reverse order would let the gradient recolour the shadow quad
  // too, and vertex 0 would be red instead of black.
  auto* shadow = rt->gameObject()->AddComponent<TestShadow>();
  runFrames(1);
  const auto& v = img->mesh().vertices();
  ASSERT_EQ(v.size(), 8u);
  // The gradient ran first, then the shadow copied the quad behind it.
  EXPECT_EQ(v[0].color, glm::u8vec4(0, 0, 0, 128));
  // The top-left corner (-50, 25) moved by (2, -2).
  EXPECT_EQ(v[0].position, glm::vec2(-48, 23));
  EXPECT_EQ(v[4].color, glm::u8vec4(255, 0, 0, 255));
  EXPECT_EQ(v[6].color, glm::u8vec4(0, 0, 255, 255));

  shadow->setEnabled(false);
  gradient->top = {0, 255, 0, 255};
  // Writing to the plain field top tells the image nothing, so the effect has to ask for the
  // rebuild itself.
  gradient->SetDirty();
  runFrames(1);
  ASSERT_EQ(img->mesh().currentVertCount(), 4);
  EXPECT_EQ(img->mesh().vertices()[0].color, glm::u8vec4(0, 255, 0, 255));

  // Triangles that point past the vertices are refused, not drawn.
  rt->gameObject()->AddComponent<BrokenModifier>();
  runFrames(1);
  // The whole index list is dropped, including the image's own valid triangles, and the error is
  // logged.
  EXPECT_TRUE(img->mesh().indices().empty());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "refers to missing vertices"));
}

TEST_F(UiMeshTest, NothingIsRebuiltWhenNothingChangedAndOnlyWhatChangedIsRebuilt) {
  EventSystem* es = EventSystem::EnsureExists();
  std::vector<Text*> texts;
  // The digits 0 to 4 all enter the atlas here, so the later change to a string ending in 0 needs
  // no new glyph.
  for (int i = 0; i < 5; ++i) texts.push_back(AddText("t" + std::to_string(i), "遊戲版本 " + std::to_string(i)));
  RectTransform* box = RectTransform::Create("box", canvas->transform());
  box->setSizeDelta({50, 50});
  auto* img = box->gameObject()->AddComponent<Image>();
  runFrames(2);

  const auto before = CanvasUpdateRegistry::counters();
  std::vector<int> builds, layouts;
  for (Text* t : texts) builds.push_back(t->meshBuilds()), layouts.push_back(t->layouts());
  const int64_t glyphs = GlyphAtlas::TotalRasterizations();
  runFrames(10);
  es->SimulateClick({400, 300});  // ray casts read the cached rects
  es->SimulateClick({10, 10});
  runFrames(1);
  const auto after = CanvasUpdateRegistry::counters();
  EXPECT_EQ(after.meshRebuilds, before.meshRebuilds);
  EXPECT_EQ(after.layoutRebuilds, before.layoutRebuilds);
  EXPECT_EQ(after.treeUpdates, before.treeUpdates);
  EXPECT_EQ(GlyphAtlas::TotalRasterizations(), glyphs);
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i]->meshBuilds(), builds[i]);
    EXPECT_EQ(texts[i]->layouts(), layouts[i]);
  }

  // A new string: that text alone is laid out and rebuilt, once.
  texts[2]->setText("遊戲版本 0");
  // Three frames but one rebuild: the change must leave the queue once it is handled.
  runFrames(3);
  EXPECT_EQ(CanvasUpdateRegistry::counters().meshRebuilds, after.meshRebuilds + 1);
  EXPECT_EQ(texts[2]->meshBuilds(), builds[2] + 1);
  EXPECT_EQ(texts[2]->layouts(), layouts[2] + 1);
  EXPECT_EQ(GlyphAtlas::TotalRasterizations(), glyphs) << "every glyph was in the atlas already";
  EXPECT_EQ(texts[1]->meshBuilds(), builds[1]);

  // A colour: a new mesh from the cached layout.
  texts[3]->setColor(Color::FromBytes(255, 0, 0));
  runFrames(1);
  EXPECT_EQ(texts[3]->meshBuilds(), builds[3] + 1);
  // Colour is stored in the vertices but does not affect line breaks or glyph places, so the
  // layout is reused.
  EXPECT_EQ(texts[3]->layouts(), layouts[3]);
  EXPECT_EQ(texts[3]->mesh().vertices()[0].color, glm::u8vec4(255, 0, 0, 255));

  // Moving a rect needs no mesh; resizing one rebuilds that mesh.
  const int imgBuilds = img->meshBuilds();
  // From the screen centre (400, 300) this puts the box at (100, 100), clear of the texts around
  // the centre, so the ray cast can hit it alone.
  box->setAnchoredPosition({-300, -200});
  runFrames(1);
  EXPECT_EQ(img->meshBuilds(), imgBuilds);
  EXPECT_EQ(es->RaycastAll({400 - 300, 300 - 200}).size(), 1u) << "the ray cast sees the moved rect";
  box->setSizeDelta({80, 80});
  runFrames(1);
  EXPECT_EQ(img->meshBuilds(), imgBuilds + 1);
  EXPECT_EQ(img->mesh().vertices()[0].position, glm::vec2(-40, 40));

  // Re-parenting redoes the canvas tree (positions, draw order) once.
  texts[0]->rectTransform()->setAnchoredPosition({200, 0});
  runFrames(1);
  // Read only after a frame has dealt with the text's move to a centre of (600, 300), so that move
  // is not counted in the difference below.
  const auto trees = CanvasUpdateRegistry::counters().treeUpdates;
  // The anchored position (-300, -200) is kept and now counts from the text's centre (600, 300),
  // so the box lands at (300, 100). The ray casts come before the next frame and must see this
  // already.
  box->SetParent(texts[0]->transform(), false);
  EXPECT_EQ(es->RaycastAll({100, 100}).size(), 0u) << "below the moved text now";
  EXPECT_EQ(es->RaycastAll({300, 100}).size(), 1u) << "anchored at the text's centre";
  runFrames(2);
  EXPECT_EQ(CanvasUpdateRegistry::counters().treeUpdates, trees + 1);
  // Depth follows the hierarchy: a child comes after its parent and before the parent's next
  // sibling.
  EXPECT_GT(img->depth(), texts[0]->depth());
  EXPECT_LT(img->depth(), texts[1]->depth()) << "drawn right after its new parent";
}

TEST_F(UiMeshTest, ACanvasScaleChangeRebuildsTextsAtTheNewResolution) {
  Text* t = AddText("t", "確定");
  runFrames(1);
  EXPECT_EQ(t->CurrentLayout().lineHeight > 0, true);
  const int small = t->CurrentLayout().lines[0].width;
  // 800 / 400 and 600 / 300 both give 2, so the result does not depend on which axis the scale
  // follows.
  canvas->referenceResolution = {400, 300};  // twice the scale on 800 x 600
  runFrames(1);
  // Layout widths are in device pixels and double with the scale, while preferredWidth stays as it
  // was. The tolerances allow for rounding of glyph widths.
  EXPECT_NEAR(t->CurrentLayout().lines[0].width, small * 2, 2) << "glyphs at device resolution";
  EXPECT_NEAR(t->preferredWidth(), static_cast<float>(small), 1.0f) << "preferred sizes stay in local units";
}

// A vertical stack of its children by their preferred heights, growing to
// hold them: what a layout group does, to check the queue's two sweeps.
class TestStack : public Component, public ILayoutGroup, public ILayoutElement {
  ORV_COMPONENT(TestStack)

 public:
  // Must be set before the first layout pass, because the layout callbacks write to it without a
  // check. The list belongs to the test and has to outlive the frames it runs.
  std::vector<std::string>* calls = nullptr;
  // Carries the height sum from CalculateLayoutInputVertical to preferredHeight and
  // SetLayoutVertical, so the input step must run first.
  float total = 0;
  void CalculateLayoutInputHorizontal() override { calls->push_back("stack:inputH"); }
  void CalculateLayoutInputVertical() override {
    total = 0;
    for (Transform* c : transform()->children())
      total += LayoutUtility::GetPreferredSize(dynamic_cast<RectTransform*>(c), RectTransform::Axis::Vertical);
    calls->push_back("stack:inputV");
  }
  float preferredWidth() const override { return -1; }
  float preferredHeight() const override { return total; }
  // Widths first: the children's preferred heights depend on them.
  void SetLayoutHorizontal() override {
    calls->push_back("stack:setH");
    for (Transform* c : transform()->children()) {
      auto* rt = dynamic_cast<RectTransform*>(c);
      // Anchored to both top corners with a width delta of 0, each child is exactly as wide as the
      // stack. The height is left for the vertical pass. Every child needs a RectTransform, as the
      // cast result is used directly.
      rt->setAnchors({0, 1}, {1, 1});
      rt->setPivot({0.5f, 1});
      rt->setSizeDelta({0, rt->sizeDelta().y});
    }
  }
  void SetLayoutVertical() override {
    calls->push_back("stack:setV");
    auto* self = dynamic_cast<RectTransform*>(transform());
    self->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, total);
    float y = 0;
    for (Transform* c : transform()->children()) {
      auto* rt = dynamic_cast<RectTransform*>(c);
      const float h = LayoutUtility::GetPreferredSize(rt, RectTransform::Axis::Vertical);
      rt->setSizeDelta({0, h});
      // Y grows upwards, so children further down get negative offsets: heights 20, 40 and 20 give
      // 0, -20 and -60.
      rt->setAnchoredPosition({0, -y});
      y += h;
    }
  }
};

TEST_F(UiMeshTest, LayoutRunsElementsFromTheChildrenUpThenControllersFromTheRootDown) {
  std::vector<std::string> calls;
  RectTransform* panel = RectTransform::Create("panel", canvas->transform());
  panel->setSizeDelta({300, 10});
  auto* stack = panel->gameObject()->AddComponent<TestStack>();
  stack->calls = &calls;
  std::vector<Text*> lines;
  for (const char* s : {"第一行", "A second line that wraps in a narrow panel, longer than the rest", "三"}) {
    RectTransform* rt = RectTransform::Create(s, panel);
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->setFontSize(20);
    t->setText(s);
    lines.push_back(t);
  }
  runFrames(1);
  // The horizontal sweep is finished before the vertical one starts, so the texts have their width
  // when their preferred heights are asked for.
  EXPECT_EQ(calls, (std::vector<std::string>{"stack:inputH", "stack:setH", "stack:inputV", "stack:setV"}));
  const float h0 = lines[0]->preferredHeight(), h1 = lines[1]->preferredHeight();
  EXPECT_GT(h1, h0 * 1.5f) << "the long line wraps to the width the stack gave it";
  EXPECT_NEAR(panel->rect().height, h0 + h1 + lines[2]->preferredHeight(), 0.5f);
  EXPECT_NEAR(lines[1]->rectTransform()->GetWorldRect().yMax(), lines[0]->rectTransform()->GetWorldRect().yMin(), 0.01f);

  // Nothing changed: no layout. A child's text changed: the stack's layout root runs again.
  calls.clear();
  runFrames(3);
  EXPECT_TRUE(calls.empty());
  lines[2]->setText("三\n四");
  runFrames(1);
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_NEAR(lines[2]->rectTransform()->rect().height, lines[2]->preferredHeight(), 0.01f);
}

TEST_F(UiMeshTest, AGrowingGlyphPageRebuildsTheTextsDrawnFromIt) {
  // Enough distinct ideographs at a large size to outgrow the first page.
  std::string many;
  // Code points 4E00 to 4F2B all take three UTF-8 bytes. For 4E00 the parts are 4, 38 hex and 0,
  // giving E4 B8 80.
  for (uint32_t cp = 0x4E00; cp < 0x4E00 + 300; ++cp) {
    many += static_cast<char>(0xE0 | (cp >> 12));
    many += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    many += static_cast<char>(0x80 | (cp & 0x3F));
  }
  Text* first = AddText("first", "中文", {400, 100});
  first->setFontSize(48);
  runFrames(1);
  GlyphAtlas& atlas = Font::Default()->Atlas(48, FontStyle::Normal);
  const uint64_t version = atlas.version();
  const int builds = first->meshBuilds();
  const float u = first->mesh().vertices()[2].uv.x;
  Text* second = AddText("second", many, {800, 2000});
  second->setFontSize(48);
  second->setVerticalOverflow(VerticalWrapMode::Overflow);
  runFrames(1);
  EXPECT_GT(atlas.version(), version);
  EXPECT_GT(atlas.width(), GlyphAtlas::kInitialSize);
  EXPECT_EQ(first->meshBuilds(), builds + 1) << "rebuilt against the bigger page before it was drawn";
  // The glyph keeps its pixel place while the page widens, so its fraction shrinks in step: a page
  // twice as wide halves u. A mesh that was not rebuilt would point at the wrong part of the page.
  EXPECT_NEAR(first->mesh().vertices()[2].uv.x, u * GlyphAtlas::kInitialSize / atlas.width(), 1e-6f);
  for (const auto& v : second->mesh().vertices()) {
    ASSERT_GE(v.uv.x, 0.0f);
    ASSERT_LE(v.uv.x, 1.0f);
    ASSERT_GE(v.uv.y, 0.0f);
    ASSERT_LE(v.uv.y, 1.0f);
  }
}

TEST_F(UiMeshTest, ShadowAndOutlineDrawShiftedCopiesBeforeTheText) {
  Text* t = AddText("label", "A b");
  runFrames(1);
  // A copy, not a reference, since the mesh is rebuilt below and the plain vertices are needed for
  // comparison.
  const std::vector<UIVertex> plain = t->mesh().vertices();
  ASSERT_EQ(plain.size(), 12u);

  auto* shadow = t->gameObject()->AddComponent<Shadow>();
  shadow->setEffectColor(Color(0, 0, 1, 0.5f));
  shadow->setEffectDistance({3, -2});
  runFrames(1);
  const auto& sv = t->mesh().vertices();
  ASSERT_EQ(sv.size(), 24u);
  EXPECT_TRUE(t->mesh().IsQuadList()) << "copies keep the quad layout";
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(sv[i].position, plain[i].position + glm::vec2(3, -2)) << i;
    EXPECT_EQ(sv[i].uv, plain[i].uv) << "same glyph";
    // Effect alpha 0.5 is 128 as a byte and is multiplied by the vertex alpha: 128 * 255 / 255 =
    // 128 for a letter and 0 for the space.
    const uint8_t alpha = static_cast<uint8_t>(128 * plain[i].color.a / 255);
    EXPECT_EQ(sv[i].color, glm::u8vec4(0, 0, 255, alpha)) << "effect colour; the space stays invisible";
    EXPECT_EQ(sv[12 + i].position, plain[i].position) << "the text itself comes last, drawn on top";
    EXPECT_EQ(sv[12 + i].color, plain[i].color);
  }

  shadow->setEnabled(false);  // the outline alone
  auto* outline = t->gameObject()->AddComponent<Outline>();
  outline->setEffectDistance({1, 1});
  runFrames(1);
  const auto& ov = t->mesh().vertices();
  ASSERT_EQ(ov.size(), 60u) << "four copies and the text";
  std::vector<glm::vec2> offsets;
  // Each copy has 12 vertices, so copy k starts at k * 12 and the text itself at 48. Comparing one
  // vertex per copy gives both the offset and the order of the four.
  for (int k = 0; k < 4; ++k) offsets.push_back(ov[static_cast<size_t>(k) * 12].position - plain[0].position);
  EXPECT_EQ(offsets, (std::vector<glm::vec2>{{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}));
  EXPECT_EQ(ov[48].position, plain[0].position);

  outline->setEnabled(false);
  runFrames(1);
  EXPECT_EQ(t->mesh().vertices().size(), 12u) << "a disabled effect leaves the mesh alone";
}

}  // namespace
