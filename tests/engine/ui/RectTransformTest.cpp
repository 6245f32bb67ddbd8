// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTestEngine.h"

using namespace orv::engine;

namespace {

// Compares a rectangle with expected numbers to within a thousandth, naming the case in any
// failure. The tests place rectangles under a canvas and check their world rectangles, from
// anchors, pivot and offsets through rotation and scale to the canvas's own scaling. Others
// replace a plain transform in a live hierarchy and copy a subtree. Geometry is read straight
// after a setter with no frame in between, so it has to be up to date on demand.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

class RectTransformTest : public orv::test::UiTestEngine {
 protected:
  void SetUp() override { Start(800, 600); }
};

TEST_F(RectTransformTest, WorldRectFollowsAnchorsPivotPositionAndSize) {
  struct Case {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, pos, size;
    Rect expected;  // world, y up, canvas 800 x 600 at scale 1
  };
  // The size is added to the span between the anchors, and the pivot lands at the anchor point
  // plus the position. In the last case the anchors span 200 to 600, so the width is 400 + 0, the
  // left edge 200 + 5 = 205 and the bottom 300 - 100 / 2 = 250. In the stretched case the width is
  // 800 - 20 = 780, split evenly into margins of 10.
  const Case cases[] = {
      {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {350, 275, 100, 50}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {690, 530, 100, 50}},
      {"stretched with a margin", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {10, 20, 780, 560}},
      {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 60}, {0, 540, 800, 60}},
      {"middle half, pivot on the left", {.25f, .5f}, {.75f, .5f}, {0, .5f}, {5, 0}, {0, 100}, {205, 250, 400, 100}},
  };
  Canvas* canvas = Canvas::Create();
  for (const auto& c : cases) {
    RectTransform* rt = RectTransform::Create(c.what, canvas->transform());
    rt->setAnchors(c.anchorMin, c.anchorMax);
    rt->setPivot(c.pivot);
    rt->setAnchoredPosition(c.pos);
    rt->setSizeDelta(c.size);
    ExpectRect(rt->GetWorldRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height, c.what);
  }
}

TEST_F(RectTransformTest, ChildFollowsParentWhenParentChangesAndOffsetsRoundTrip) {
  Canvas* canvas = Canvas::Create();
  RectTransform* parent = RectTransform::Create("parent", canvas->transform());
  parent->setSizeDelta({100, 50});
  RectTransform* child = RectTransform::Create("child", parent);
  child->StretchToParent();
  child->setOffsetMin({5, 5});
  child->setOffsetMax({-5, -10});
  // The parent covers (350, 275) to (450, 325). Insets of 5 left, right and below and 10 above
  // leave 90 x 35 at (355, 280).
  ExpectRect(child->GetWorldRect(), 355, 280, 90, 35, "inset");
  EXPECT_NEAR(child->offsetMin().x, 5, 1e-4f);
  EXPECT_NEAR(child->offsetMax().y, -10, 1e-4f);

  parent->setSizeDelta({200, 100});
  parent->setAnchoredPosition({100, 0});
  // The parent now starts at (400, 250) and is 200 x 100; the child keeps its insets, not its
  // size.
  ExpectRect(child->GetWorldRect(), 405, 255, 190, 85, "after the parent grew and moved");

  child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
  EXPECT_NEAR(child->rect().width, 50, 1e-4f);
  // With stretched anchors sizeDelta is relative to the parent's width: 50 - 200 = -150.
  EXPECT_NEAR(child->sizeDelta().x, -150, 1e-4f);
}

TEST_F(RectTransformTest, ContainsWorldPointHonoursRotationAndScale) {
  Canvas* canvas = Canvas::Create();
  RectTransform* rt = RectTransform::Create("r", canvas->transform());
  rt->setSizeDelta({100, 50});
  // The rectangle spans 350 to 450 across and 275 to 325 up. The quarter turn about its centre
  // swaps these extents, so the answers for points to the side and above swap as well.
  EXPECT_TRUE(rt->ContainsWorldPoint({440, 300}));
  EXPECT_FALSE(rt->ContainsWorldPoint({400, 330}));
  rt->setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  EXPECT_FALSE(rt->ContainsWorldPoint({440, 300}));
  EXPECT_TRUE(rt->ContainsWorldPoint({400, 340}));
  ExpectRect(rt->GetWorldRect(), 375, 250, 50, 100, "turned a quarter");
  // glm takes w first, so this is the identity; the scale is then tested alone.
  rt->setLocalRotation(glm::quat(1, 0, 0, 0));
  rt->setLocalScale({2, 2, 1});
  ExpectRect(rt->GetWorldRect(), 300, 250, 200, 100, "scaled");
  rt->setLocalScale({0, 0, 1});
  // This point is the rectangle's centre, inside at any other scale.
  EXPECT_FALSE(rt->ContainsWorldPoint({400, 300})) << "a collapsed rect contains nothing";
}

TEST_F(RectTransformTest, AddingARectTransformReplacesThePlainTransformInPlace) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* first = GameObject::Create("first");
  GameObject* second = GameObject::Create("second");
  GameObject* grandchild = GameObject::Create("grandchild");
  first->transform()->SetParent(parent->transform(), false);
  second->transform()->SetParent(parent->transform(), false);
  grandchild->transform()->SetParent(first->transform(), false);
  first->transform()->setLocalPosition({1, 2, 3});
  // A handle can be tested after its object is gone, where a raw pointer would dangle.
  Handle<Transform> old = first->transform();

  auto* rt = first->AddComponent<RectTransform>();
  EXPECT_EQ(first->transform(), rt);
  EXPECT_EQ(first->GetComponent<Transform>(), rt);
  EXPECT_EQ(rt->parent(), parent->transform());
  // It must keep its place ahead of second, not be appended as a new child.
  EXPECT_EQ(rt->GetSiblingIndex(), 0);
  EXPECT_EQ(parent->transform()->GetChild(0), rt);
  ASSERT_EQ(rt->childCount(), 1);
  EXPECT_EQ(grandchild->transform()->parent(), rt);
  EXPECT_EQ(rt->localPosition().z, 3.0f);
  EXPECT_FALSE(old) << "the plain transform is gone";
  // One component, so the new transform took the old one's slot and was not added beside it.
  EXPECT_EQ(first->components().size(), 1u);
  runFrames(1);  // the engine drops it from its lists without trouble
  // The path lookup passes through the replaced transform, so links both up and down must be
  // intact.
  EXPECT_EQ(GameObject::Find("parent/first/grandchild"), grandchild);
}

TEST_F(RectTransformTest, InstantiateCopiesRectTransforms) {
  Canvas* canvas = Canvas::Create();
  RectTransform* panel = RectTransform::Create("panel", canvas->transform());
  panel->setAnchors({0, 0}, {1, 0});
  panel->setSizeDelta({-10, 40});
  RectTransform* child = RectTransform::Create("child", panel);
  child->setPivot({0, 1});
  GameObject* copy = engine().Instantiate(panel->gameObject(), canvas->transform());
  // transform() yields the base type, so the cast is what proves that the copy kept its kind.
  auto* copyRt = dynamic_cast<RectTransform*>(copy->transform());
  ASSERT_NE(copyRt, nullptr);
  EXPECT_EQ(copyRt->anchorMax(), glm::vec2(1, 0));
  EXPECT_EQ(copyRt->sizeDelta(), glm::vec2(-10, 40));
  // Anchored along the whole bottom edge, so the width is 800 - 10 = 790.
  ExpectRect(copyRt->GetWorldRect(), panel->GetWorldRect().x, panel->GetWorldRect().y, 790, 40, "copy");
  auto* copyChild = dynamic_cast<RectTransform*>(copyRt->Find("child"));
  ASSERT_NE(copyChild, nullptr);
  EXPECT_EQ(copyChild->pivot(), glm::vec2(0, 1));
}

// Has no SetUp, as the test starts the engine itself at another screen size.
class CanvasScaleTest : public orv::test::UiTestEngine {};

TEST_F(CanvasScaleTest, ReferenceResolutionScalesToTheDevice) {
  Start(1600, 900);
  Canvas* canvas = Canvas::Create();
  RectTransform* rt = RectTransform::Create("r", canvas->transform());
  rt->setSizeDelta({100, 50});
  // Matching width gives 1600 / 800 = 2 and matching height 900 / 600 = 1.5. Halfway is the
  // geometric mean, sqrt(2 * 1.5), not the average of 1.75. No reference resolution is set here,
  // so these figures rest on a default of 800 x 600.
  const struct { float match, scale; } cases[] = {{0.0f, 2.0f}, {1.0f, 1.5f}, {0.5f, std::sqrt(3.0f)}};
  for (const auto& c : cases) {
    canvas->matchWidthOrHeight = c.match;
    // The match value is a plain field, so the new scale is worked out by this call; no frame runs
    // here.
    canvas->Rebuild();
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    ExpectRect(canvas->rectTransform()->GetWorldRect(), 0, 0, 1600, 900, "canvas covers the screen");
    // The child stays centred on (800, 450) and grows about it: at scale 2 it is 200 x 100 from
    // (700, 400).
    ExpectRect(rt->GetWorldRect(), 800 - 50 * c.scale, 450 - 25 * c.scale, 100 * c.scale, 50 * c.scale, "child");
  }
}

}  // namespace
