// SPDX-License-Identifier: MIT
// Layout groups and the content size fitter place and size children from
// their preferred, minimum and flexible sizes.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/UiTestEngine.h"

using namespace orv::engine;

namespace {

// Three tests hang different layout components on one 300 x 200 panel, run a frame so the layout
// pass happens, and compare each child's rectangle with sums worked out by hand. The panel is
// anchored and pivoted at the bottom-left of an 800 x 600 canvas as large as the screen, so canvas
// units and pixels agree. Changes to sizes, constraints or active state are only checked after
// another frame.
class LayoutGroupTest : public orv::test::UiTestEngine {
 protected:
  void SetUp() override {
    Start(800, 600);
    canvas = Canvas::Create();
    canvas->referenceResolution = {800, 600};
    panel = RectTransform::Create("panel", canvas->transform());
    panel->setAnchors({0, 0}, {0, 0});
    panel->setPivot({0, 0});
    panel->setSizeDelta({300, 200});
  }
  // The minimum width is always half the preferred one, which the shrinking test relies on.
  // Without a flexW the child asks for -1 and takes no share of spare width.
  RectTransform* Child(const char* name, float prefW, float prefH, float flexW = -1) {
    RectTransform* rt = RectTransform::Create(name, panel);
    auto* le = rt->gameObject()->AddComponent<LayoutElement>();
    le->preferredWidthValue = prefW;
    le->preferredHeightValue = prefH;
    le->minWidthValue = prefW / 2;
    le->flexibleWidthValue = flexW;
    return rt;
  }
  // Rect in the panel's space: (left, top-from-panel-top, width, height).
  glm::vec4 Placed(RectTransform* rt) {
    // World y points up, so the distance from the top is the difference of the two upper edges,
    // not of the y values.
    const Rect w = rt->GetWorldRect(), p = panel->GetWorldRect();
    return {w.x - p.x, p.yMax() - w.yMax(), w.width, w.height};
  }
  Canvas* canvas = nullptr;
  RectTransform* panel = nullptr;
};

TEST_F(LayoutGroupTest, HorizontalGroupSharesSpareWidthByFlexibleSizeAndShrinksToMinimum) {
  auto* g = panel->gameObject()->AddComponent<HorizontalLayoutGroup>();
  g->childForceExpandWidth = false;
  g->childForceExpandHeight = false;
  g->setSpacing(10);
  g->setPadding({5, 5, 8, 8});
  RectTransform* a = Child("a", 60, 40);
  RectTransform* b = Child("b", 80, 300, 1);  // taller than the panel: clamped to the inner height
  RectTransform* c = Child("c", 40, 20, 3);
  runFrames(1);
  // Preferred 60 + 80 + 40 + 2 * 10 + 10 = 210; spare 90 goes 1 : 3.
  EXPECT_EQ(Placed(a), glm::vec4(5, 8, 60, 40));
  // Flexible shares are 1 + 3 = 4, so b gets 80 + 90 / 4 = 102.5 and c gets 40 + 67.5 = 107.5.
  // Here b starts at 5 + 60 + 10 = 75, and its height is 200 - 2 * 8 = 184.
  EXPECT_EQ(Placed(b), glm::vec4(75, 8, 102.5f, 184));
  EXPECT_EQ(Placed(c), glm::vec4(187.5f, 8, 107.5f, 20));
  // Too narrow for the preferred sizes: halfway between minimum and preferred.
  panel->setSizeDelta({150, 200});
  runFrames(1);
  // min 30 + 40 + 20 + 30 = 120 (padding and spacing), preferred 210: lerp (150 - 120) / 90.
  EXPECT_NEAR(Placed(a).z, 30 + 30 / 3.0f, 1e-3);
  // The widths become 40, 53.33 and 26.67; with two gaps of 10 and the left padding of 5 they end
  // at 145, leaving the right padding of 5.
  EXPECT_NEAR(Placed(c).x + Placed(c).z, 145.0f, 1e-3);
}

TEST_F(LayoutGroupTest, VerticalGroupWithFitterGrowsToItsChildren) {
  auto* g = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
  g->childForceExpandHeight = false;
  g->setSpacing(4);
  g->setChildAlignment(TextAnchor::UpperCenter);
  // The group leaves widths alone here, so each child's own sizeDelta must supply one.
  g->childControlWidth = false;
  auto* fit = panel->gameObject()->AddComponent<ContentSizeFitter>();
  fit->setVerticalFit(FitMode::PreferredSize);
  RectTransform* a = Child("a", 100, 30);
  a->setSizeDelta({100, 0});
  RectTransform* b = Child("b", 50, 50);
  b->setSizeDelta({50, 0});
  runFrames(1);
  // Heights 30 + 50 plus one gap of 4.
  EXPECT_FLOAT_EQ(panel->rect().height, 84.0f);
  EXPECT_EQ(Placed(a), glm::vec4(100, 0, 100, 30));  // centred across
  EXPECT_EQ(Placed(b), glm::vec4(125, 34, 50, 50));
  // A child that leaves takes its room with it.
  b->gameObject()->SetActive(false);
  runFrames(1);
  // The gap goes too, as one child needs none.
  EXPECT_FLOAT_EQ(panel->rect().height, 30.0f);
}

TEST_F(LayoutGroupTest, GridFillsRowsOfAsManyCellsAsFit) {
  auto* g = panel->gameObject()->AddComponent<GridLayoutGroup>();
  g->setCellSize({90, 40});
  g->setSpacing({10, 5});
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(RectTransform::Create("cell", panel));
  runFrames(1);
  int cols, rows;
  g->CellCounts(cols, rows);
  EXPECT_EQ(cols, 3);  // 3 * 90 + 2 * 10 = 290 <= 300
  EXPECT_EQ(rows, 3);
  // Index 4 is row 1, column 1: x = 90 + 10 and y = 40 + 5.
  EXPECT_EQ(Placed(cells[4]), glm::vec4(100, 45, 90, 40));
  EXPECT_EQ(Placed(cells[6]), glm::vec4(0, 90, 90, 40));
  g->setConstraint(GridConstraint::FixedColumnCount);
  g->setConstraintCount(2);
  g->setStartAxis(GridAxis::Horizontal);
  runFrames(1);
  // The fixed count wins over the three columns that would fit, so index 3 ends row 1 and seven
  // cells need four rows.
  EXPECT_EQ(Placed(cells[3]), glm::vec4(100, 45, 90, 40));
  EXPECT_FLOAT_EQ(g->preferredHeight(), 4 * 40 + 3 * 5);
}

}  // namespace
