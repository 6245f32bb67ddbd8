// SPDX-License-Identifier: MIT
#include <SDL.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestEngine.h"

using namespace orv::engine;

namespace {

// Checks how a pointer event finds its target and how presses turn into clicks, from the hit test
// through handler lookup to button listeners. Small handler components write "name:kind" entries
// to the vector behind this pointer, which the fixture sets before a test and clears after the
// base teardown. Tests send events through the Simulate calls or as raw SDL events and compare the
// recorded order; between steps they clear the vector themselves. Failing handlers and listeners
// are included, to show that one exception does not stop the rest.
std::vector<std::string>* g_events = nullptr;

// Records every pointer event it receives as "name:kind".
class Recorder : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
  ORV_COMPONENT(Recorder)

 public:
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData& e) override {
    Note("click");
    // Keeps a copy, so the event's details can still be examined after the dispatch has returned.
    lastClick = e;
  }
  PointerEventData lastClick;

 private:
  void Note(const char* kind) { g_events->push_back(gameObject()->name() + ":" + kind); }
};

// Takes clicks but neither presses nor releases, for the case where a press finds no handler of
// its own and the click must still arrive.
class ClickOnly : public Component, public IPointerClickHandler {
  ORV_COMPONENT(ClickOnly)

 public:
  void OnPointerClick(PointerEventData&) override { g_events->push_back(gameObject()->name() + ":click"); }
};

// Fails on each click, to test that the event system catches and logs what a handler throws.
class Thrower : public Component, public IPointerClickHandler {
  ORV_COMPONENT(Thrower)

 public:
  void OnPointerClick(PointerEventData&) override { throw std::runtime_error("handler failed"); }
};

class EventSystemTest : public orv::test::UiTestEngine {
 protected:
  void SetUp() override {
    Start(800, 600);
    g_events = &events;
    canvas = Canvas::Create();
    es = EventSystem::EnsureExists();
  }
  void TearDown() override {
    // The base teardown comes first, so handlers that still fire while the objects go away find a
    // valid vector.
    UiTestEngine::TearDown();
    g_events = nullptr;
  }
  // An image of the given size centred at (cx, cy) in screen pixels (y up).
  Image* Box(const std::string& name, Transform* parent, glm::vec2 centre, glm::vec2 size) {
    RectTransform* rt = RectTransform::Create(name, parent);
    rt->setAnchors({0, 0}, {0, 0});
    rt->setSizeDelta(size);
    glm::vec2 origin{0, 0};
    // Children of the main canvas use screen coordinates as they are. For a deeper parent, its
    // lower left corner is taken off: a 200 x 200 box centred on (400, 300) has its corner at
    // (300, 200), so a child centred on (330, 300) is placed at (30, 100).
    if (auto* p = dynamic_cast<RectTransform*>(parent); p && parent != canvas->transform())
      origin = p->GetWorldRect().min();
    rt->setAnchoredPosition(centre - origin);
    return rt->gameObject()->AddComponent<Image>();
  }
  std::string TopName(glm::vec2 p) {
    // Hits are sorted with the top-most first, so the front entry is the one that would receive an
    // event; the list is empty where nothing is hit.
    auto hits = es->RaycastAll(p);
    return hits.empty() ? std::string("none") : hits.front().gameObject->name();
  }
  std::vector<std::string> events;
  Canvas* canvas = nullptr;
  EventSystem* es = nullptr;
};

TEST_F(EventSystemTest, RaycastFindsTheTopMostTarget) {
  Image* back = Box("back", canvas->transform(), {400, 300}, {200, 200});
  Image* front = Box("front", canvas->transform(), {400, 300}, {100, 100});
  Image* child = Box("child", back->transform(), {330, 300}, {40, 40});  // under `front` in draw order
  EXPECT_EQ(TopName({400, 300}), "front") << "a later sibling is drawn over an earlier one";
  EXPECT_EQ(TopName({330, 300}), "child") << "a child is drawn over its parent";
  // Inside the back box, which reaches to (500, 400), but outside the front one, which ends at
  // (450, 350).
  EXPECT_EQ(TopName({480, 380}), "back");
  EXPECT_EQ(TopName({10, 10}), "none");
  auto hits = es->RaycastAll({400, 300});
  // The child ends at x = 350 and so is not among the hits at 400.
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1].gameObject->name(), "back");

  // Three ways to take the front box out of the hit test. Each is undone before the next is tried,
  // so each check rests on a single cause.
  front->raycastTarget = false;
  EXPECT_EQ(TopName({400, 300}), "back") << "not a raycast target";
  front->raycastTarget = true;
  front->setEnabled(false);
  EXPECT_EQ(TopName({400, 300}), "back") << "disabled";
  front->setEnabled(true);
  front->gameObject()->SetActive(false);
  EXPECT_EQ(TopName({400, 300}), "back") << "inactive";
  back->gameObject()->SetActive(false);
  EXPECT_EQ(TopName({330, 300}), "none") << "below an inactive parent";
  back->gameObject()->SetActive(true);
  front->gameObject()->SetActive(true);

  // Reordering siblings changes what is on top.
  back->transform()->SetAsLastSibling();
  // With both boxes active again, the changed sibling order alone decides.
  EXPECT_EQ(TopName({400, 300}), "back");
  (void)child;

  // A canvas with a higher sorting order is above, whatever the hierarchy.
  Canvas* overlay = Canvas::Create("overlay");
  overlay->sortingOrder = 5;
  Box("popup", overlay->transform(), {400, 300}, {10, 10});
  EXPECT_EQ(TopName({400, 300}), "popup");
  // Raising the first canvas from below 5 to 6 reverses the result, though the popup itself has
  // not moved.
  canvas->sortingOrder = 6;
  EXPECT_EQ(TopName({400, 300}), "back");
}

TEST_F(EventSystemTest, ClickGoesToTheHandlerAboveTheHitAndNeedsReleaseOnTheSameObject) {
  // The label covers the middle of this box, so the click below hits the label and has to climb to
  // the parent to find a handler.
  Image* a = Box("a", canvas->transform(), {200, 300}, {100, 100});
  a->gameObject()->AddComponent<Recorder>();
  Image* label = Box("label", a->transform(), {200, 300}, {50, 20});  // no handler of its own
  Image* b = Box("b", canvas->transform(), {600, 300}, {100, 100});
  b->gameObject()->AddComponent<Recorder>();
  (void)label;

  es->SimulateClick({200, 300});
  EXPECT_EQ(events, (std::vector<std::string>{"a:down", "a:up", "a:click"}));
  auto* rec = a->gameObject()->GetComponent<Recorder>();
  // The event keeps both objects: the one actually hit and the one whose handler took the press.
  EXPECT_EQ(rec->lastClick.pointerCurrentRaycast.gameObject->name(), "label");
  EXPECT_EQ(rec->lastClick.pointerPress.get(), a->gameObject());
  EXPECT_EQ(rec->lastClick.position, glm::vec2(200, 300));
  EXPECT_EQ(rec->lastClick.clickCount, 1);

  events.clear();
  es->SimulatePointerDown({200, 300});
  // The release still goes to the object that was pressed, so it can end its pressed state; the
  // box under the pointer gets nothing.
  es->SimulatePointerUp({600, 300});
  EXPECT_EQ(events, (std::vector<std::string>{"a:down", "a:up"})) << "released elsewhere: no click";

  events.clear();
  es->SimulatePointerUp({200, 300});
  EXPECT_TRUE(events.empty()) << "a release without a press";

  // A handler for clicks only still gets the click.
  Image* c = Box("c", canvas->transform(), {400, 100}, {60, 60});
  c->gameObject()->AddComponent<ClickOnly>();
  events.clear();
  es->SimulateClick({400, 100});
  EXPECT_EQ(events, (std::vector<std::string>{"c:click"}));
}

TEST_F(EventSystemTest, SdlMouseAndTouchEventsAreConvertedToScreenSpace) {
  // The box sits near the top of the screen: SDL's y = 50 is y = 550 up from the bottom.
  Image* top = Box("top", canvas->transform(), {100, 550}, {40, 40});
  top->gameObject()->AddComponent<Recorder>();
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  // Window coordinates count from the top, so y = 50 becomes 600 - 50 = 550, the centre of the
  // box.
  e.button.x = 100;
  e.button.y = 50;
  es->HandleSdlEvent(e);
  // The button and position set above stay in the struct, so only the type has to change for the
  // release.
  e.type = SDL_MOUSEBUTTONUP;
  EXPECT_FALSE(es->HandleSdlEvent(e)) << "events are not consumed";
  EXPECT_EQ(events, (std::vector<std::string>{"top:down", "top:up", "top:click"}));

  events.clear();
  // SDL can send mouse events that mirror a touch. They must be ignored, since the finger events
  // below already produce the click and a tap would otherwise count twice.
  e.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of a touch
  e.type = SDL_MOUSEBUTTONDOWN;
  es->HandleSdlEvent(e);
  e.type = SDL_MOUSEBUTTONUP;
  es->HandleSdlEvent(e);
  EXPECT_TRUE(events.empty());

  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 3;
  // SDL gives finger positions as a share of the window, from 0 to 1, so pixels are divided by the
  // window size.
  f.tfinger.x = 100.0f / 800.0f;
  f.tfinger.y = 50.0f / 600.0f;
  es->HandleSdlEvent(f);
  f.type = SDL_FINGERUP;
  es->HandleSdlEvent(f);
  EXPECT_EQ(events, (std::vector<std::string>{"top:down", "top:up", "top:click"}));
}

TEST_F(EventSystemTest, ButtonClicksOnlyWhenInteractableAndTintsWhilePressed) {
  Image* img = Box("button", canvas->transform(), {400, 300}, {120, 40});
  img->setColor(Color::FromBytes(50, 100, 200));
  auto* button = img->gameObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });
  // The number returned identifies this listener for RemoveListener() further down.
  const int second = button->onClick().AddListener([&] { clicks += 10; });
  // Placed before the last listener, so that a missing 100 in the count would show that the
  // exception had cut the calls short.
  button->onClick().AddListener([] { throw std::runtime_error("listener failed"); });
  button->onClick().AddListener([&] { clicks += 100; });

  es->SimulatePointerDown({400, 300});
  EXPECT_TRUE(button->pressed());
  // The pressed state changes the tint, which is kept apart from the image's own colour.
  EXPECT_EQ(img->tint(), button->pressedColor);
  EXPECT_EQ(img->color(), Color::FromBytes(50, 100, 200)) << "the author's colour is kept";
  es->SimulatePointerUp({400, 300});
  EXPECT_EQ(img->tint(), Color::White());
  // 1 + 10 + 100: each counting listener ran once, including the one after the listener that
  // throws.
  EXPECT_EQ(clicks, 111);
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "listener failed"));

  button->onClick().RemoveListener(second);
  es->SimulatePointerDown({400, 300}, -2, PointerEventData::InputButton::Right);
  es->SimulatePointerUp({400, 300}, -2, PointerEventData::InputButton::Right);
  EXPECT_EQ(clicks, 111) << "the right button does not click";

  button->setInteractable(false);
  es->SimulateClick({400, 300});
  EXPECT_EQ(clicks, 111);
  EXPECT_EQ(img->tint(), button->disabledColor);
  button->setInteractable(true);
  es->SimulateClick({400, 300});
  // The listener worth 10 has been removed, so this click adds 1 + 100 to 111. The clicks in
  // between, with the right button and while disabled, added nothing.
  EXPECT_EQ(clicks, 212);
}

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
  Image* img = Box("x", canvas->transform(), {400, 300}, {50, 50});
  // Added before the recorder, so the exception is thrown on the same object that must still
  // record its click.
  img->gameObject()->AddComponent<Thrower>();
  img->gameObject()->AddComponent<Recorder>();
  es->SimulateClick({400, 300});
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "handler failed"));
  EXPECT_EQ(events, (std::vector<std::string>{"x:down", "x:up", "x:click"}));
}

TEST_F(EventSystemTest, DoubleClickCountsUpWithinTheWindow) {
  Image* img = Box("x", canvas->transform(), {400, 300}, {50, 50});
  auto* rec = img->gameObject()->AddComponent<Recorder>();
  es->SimulateClick({400, 300});
  // No frame runs between the two clicks, so on the manual clock they happen at the same moment.
  es->SimulateClick({400, 300});
  EXPECT_EQ(rec->lastClick.clickCount, 2);
  runFrames(30);  // a second of manual time
  es->SimulateClick({400, 300});
  // After the pause the count starts again at 1 instead of going on to 3.
  EXPECT_EQ(rec->lastClick.clickCount, 1);
  EXPECT_TRUE(es->IsPointerOverGameObject());
  // Well outside the box, which covers 375 to 425 across and 275 to 325 upwards.
  es->SimulatePointerMove({5, 5});
  EXPECT_FALSE(es->IsPointerOverGameObject());
}

}  // namespace
