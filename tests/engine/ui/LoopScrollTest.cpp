// SPDX-License-Identifier: MIT
// The recycling list: 10,000 cells through a pool that fits the view, each
// cell told the index it shows, none made while scrolling.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LoopVerticalScrollRect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTestEngine.h"

using namespace orv::engine;

namespace {

// Drives a list of 10,000 entries by wheel, jump and drag, and checks that a small fixed set of
// cells is reused for whatever is in view. The template cell carries a component that records the
// last index it was given and how often, so the tests can compare what a cell was told with where
// it stands. Checks follow a frame, except the one after RefreshCells, which expects the rebinding
// at once.
class IndexCell : public Component, public ILoopScrollCell {
  ORV_COMPONENT(IndexCell)

 public:
  void ScrollCellIndex(int i) override {
    index = i;
    ++binds;
  }
  // Stays -1 until the first bind, which the refill test uses to skip unused cells.
  int index = -1;
  int binds = 0;
};

}  // namespace

ORV_TYPE(IndexCell, Component) {}

namespace {

class LoopScrollTest : public orv::test::UiTestEngine {
 protected:
  void SetUp() override {
    Start(800, 600);
    canvas = Canvas::Create();
    canvas->referenceResolution = {800, 600};
    es = EventSystem::EnsureExists();
    RectTransform* view = RectTransform::Create("list", canvas->transform());
    view->setAnchors({0, 0}, {0, 0});
    view->setPivot({0, 0});
    view->setSizeDelta({300, 400});
    view->setAnchoredPosition({100, 100});
    view->gameObject()->AddComponent<Image>();
    content = RectTransform::Create("content", view);
    RectTransform* cell = RectTransform::Create("cell", content);
    // 50 high plus the spacing of 10 set below makes a step of 60 per index, the figure behind the
    // sums in these tests.
    cell->setSizeDelta({0, 50});
    cell->gameObject()->AddComponent<IndexCell>();
    list = view->gameObject()->AddComponent<LoopVerticalScrollRect>();
    list->setContent(content);
    list->setCellTemplate(cell);
    list->spacing = 10;
    list->setTotalCount(10000);
  }
  // Every cell in view shows the index its position says.
  void ExpectCellsMatchPositions() {
    for (size_t k = 0; k < list->cells().size(); ++k) {
      RectTransform* cell = list->cells()[k].get();
      const int idx = list->cellIndex(k);
      // A negative index marks a pool cell that shows nothing, so it has no position to check.
      if (idx < 0) continue;
      EXPECT_EQ(cell->gameObject()->GetComponent<IndexCell>()->index, idx);
      const float y = cell->anchoredPosition().y;
      // Normal lists run downwards from the top, so index 2 sits at y = -120; reversed ones run
      // upwards, so it sits at +120.
      EXPECT_FLOAT_EQ(list->reverseDirection() ? y : -y, idx * 60.0f);
      EXPECT_GE(idx, list->firstVisibleIndex());
      EXPECT_LT(idx, list->firstVisibleIndex() + static_cast<int>(list->cells().size()));
    }
  }
  Canvas* canvas = nullptr;
  EventSystem* es = nullptr;
  RectTransform* content = nullptr;
  LoopVerticalScrollRect* list = nullptr;
};

TEST_F(LoopScrollTest, ScrollingThroughTenThousandCellsKeepsThePoolAndTheIndices) {
  runFrames(1);
  const int pool = list->cellsCreated();
  EXPECT_EQ(pool, 9);  // ceil(400 / 60) + 2
  // The last cell has no gap after it, hence the - 10.
  EXPECT_FLOAT_EQ(content->sizeDelta().y, 10000 * 60.0f - 10);
  ExpectCellsMatchPositions();
  // The wheel all the way down, a big step a frame.
  list->scrollSensitivity = 1000;
  list->movementType = MovementType::Clamped;
  // The cap of 700 ends the loop even if the list never reaches its end; the check after it then
  // fails.
  for (int i = 0; i < 700 && list->normalizedPosition() < 1.0f; ++i) {
    es->SimulateScroll({250, 300}, {0, -1});
    runFrames(1);
    if (i % 50 == 0) ExpectCellsMatchPositions();
  }
  EXPECT_FLOAT_EQ(list->normalizedPosition(), 1.0f);
  EXPECT_EQ(list->cellsCreated(), pool) << "no cell made while scrolling";
  // At the end the window stops at 9991, so that all nine cells still have an entry, 9991 to 9999.
  EXPECT_EQ(list->firstVisibleIndex(), 10000 - pool);
  ExpectCellsMatchPositions();
  bool lastShown = false;
  // Reuse means the last entry can be in any pool slot, so all are searched.
  for (size_t k = 0; k < list->cells().size(); ++k) lastShown = lastShown || list->cellIndex(k) == 9999;
  EXPECT_TRUE(lastShown);
  // In the middle, a drag down by two cells shows two earlier indices.
  list->ScrollToCell(5000);
  runFrames(1);
  const int before = list->firstVisibleIndex();
  EXPECT_EQ(before, 5000);
  es->SimulatePointerDown({250, 300});
  // The first 20 pixels only get the drag going; the 120 from 280 to 160 move the list, which is
  // two steps of 60.
  es->SimulatePointerMove({250, 280});
  es->SimulatePointerMove({250, 160});
  es->SimulatePointerUp({250, 160});
  // Stops any movement left from the drag before the frame runs, which could otherwise shift the
  // first index.
  list->StopMovement();
  runFrames(1);
  EXPECT_EQ(list->firstVisibleIndex(), before - 2);
  ExpectCellsMatchPositions();
}

TEST_F(LoopScrollTest, ReversedListsStartAtTheBottomAndRefillRebindsEveryCell) {
  list->setReverseDirection(true);
  list->setTotalCount(5);  // fewer than the pool: the rest stay hidden
  runFrames(1);
  int shown = 0;
  // The pool may hold more cells than the five entries; the surplus must be inactive, not merely
  // unbound.
  for (size_t k = 0; k < list->cells().size(); ++k)
    if (list->cellIndex(k) >= 0) {
      ++shown;
      EXPECT_TRUE(list->cells()[k]->gameObject()->activeSelf());
    } else {
      EXPECT_FALSE(list->cells()[k]->gameObject()->activeSelf());
    }
  EXPECT_EQ(shown, 5);
  ExpectCellsMatchPositions();
  // Bind counts before the refresh, keyed by index because that identifies a cell here. Cells
  // never bound share the key -1, which the loop after the refresh skips.
  std::map<int, int> binds;
  for (const auto& c : list->cells()) binds[c->gameObject()->GetComponent<IndexCell>()->index] = c->gameObject()->GetComponent<IndexCell>()->binds;
  list->RefreshCells();
  for (const auto& c : list->cells()) {
    auto* cell = c->gameObject()->GetComponent<IndexCell>();
    if (cell->index >= 0 && c->gameObject()->activeSelf()) {
      // Exactly one more bind: a refresh must reach each shown cell, and not twice.
      EXPECT_EQ(cell->binds, binds[cell->index] + 1);
    }
  }
}

}  // namespace
