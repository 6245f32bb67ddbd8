// SPDX-License-Identifier: MIT
// The click-through mask, the logo's animator hook and the tutorial marker.
#include <gtest/gtest.h>

#include "client/ui/UINewbieTutorial.h"
#include "client/ui/UIRaycastOverDetection.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/ScriptTests.h"

using namespace orv;
using namespace orv::engine;

namespace {

// Checks UI overlays through what the engine reports from outside: which object a raycast meets
// first, and whether an object is still active. The first test stacks rects on one canvas and
// moves the overlay's mask through its settings, from C++ and then from Lua. The second lets an
// animator run in fixed 0.1 s frames until its state behaviour acts.
class OverlayWidgetsTest : public test::LuaStateTest {};

TEST_F(OverlayWidgetsTest, OverlayTakesEveryTouchButThoseOnTheHighlightedRect) {
  Canvas* canvas = Canvas::Create();
  auto* es = EventSystem::EnsureExists();
  RectTransform* below = RectTransform::Create("Below", canvas->transform());
  below->setSizeDelta({100, 100});
  below->gameObject()->AddComponent<Image>();
  RectTransform* overlay = RectTransform::Create("Overlay", canvas->transform());
  overlay->StretchToParent();
  overlay->gameObject()->AddComponent<Image>();
  auto* filter = overlay->gameObject()->AddComponent<UIRaycastOverDetection>();
  // The hole carries no graphic, so it is never hit itself although it is created after the
  // overlay; only its rectangle counts.
  RectTransform* hole = RectTransform::Create("Hole", canvas->transform());
  hole->setSizeDelta({100, 100});  // over "Below", in the middle of the screen
  filter->maskRectTransform = hole;
  // The front hit is the topmost one. Nothing under the point, or a hit without an object, gives
  // an empty name, so a failed expectation prints instead of crashing.
  auto topAt = [&](glm::vec2 p) {
    auto hits = es->RaycastAll(p);
    return hits.empty() || !hits.front().gameObject ? std::string() : hits.front().gameObject->name();
  };
  runFrames(1);
  EXPECT_EQ(topAt({400, 300}), "Below");  // through the hole
  EXPECT_EQ(topAt({20, 20}), "Overlay");
  // A disabled filter no longer lets touches through, so the overlay blocks the middle as well.
  // Clearing the mask below has the same effect with the filter enabled.
  filter->setEnabled(false);
  EXPECT_EQ(topAt({400, 300}), "Overlay");
  filter->setEnabled(true);
  filter->maskRectTransform = nullptr;
  EXPECT_EQ(topAt({400, 300}), "Overlay");
  Run(R"(
    local go = GameObject.Find('Canvas/Overlay')
    local f = go:GetComponent('UIRaycastOverDetection')
    f.maskRectTransform = GameObject.Find('Canvas/Hole').transform
    go:AddComponent('UINewbieTutorial')
    assert(go:GetComponent('UINewbieTutorial') ~= nil)
  )");
  EXPECT_EQ(topAt({400, 300}), "Below");
}

TEST_F(OverlayWidgetsTest, LogoHidesItselfWhenItsStateIsLeft) {
  setFrameSeconds(0.1);
  auto* logo = GameObject::Create("Logo");
  auto* a = logo->AddComponent<Animator>();
  a->setRuntimeAnimatorController(AnimatorController::FromJson(R"({
    "states": [{"name": "Logo", "behaviours": ["UILogoAnimatorEvent"], "clip": {"length": 0.3}}, {"name": "Done"}],
    "transitions": [{"from": "Logo", "to": "Done", "hasExitTime": true}]})", "logo"));
  // Two frames are at most 0.2 s of the 0.3 s clip, so the logo is still in its first state. Three
  // more bring the total to 0.5 s, past the exit time, and leaving the state deactivates the
  // object.
  runFrames(2);
  EXPECT_TRUE(logo->activeSelf());
  runFrames(3);
  EXPECT_FALSE(logo->activeSelf());
}

}  // namespace
