// SPDX-License-Identifier: MIT
// The event system's routing beyond press and click: hover, drag and drop,
// scroll, selection, keyboard navigation, submit and cancel, raycast
// filters and canvas groups.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTestEngine.h"

using namespace orv::engine;

namespace {

// Checks which object receives each event once the pointer or the keyboard has acted. Handler
// components append "name:event" entries to one shared log through this pointer, and the tests
// compare that log, or click counters, with the expected sequence. The fixture points it at its
// own vector before a test body starts and clears it after the base teardown; in between, a
// handler may write at any time. Boxes are placed by their centre in screen coordinates, with y
// upwards, so the same points can be passed to the simulated events.
std::vector<std::string>* g_log = nullptr;

// A probe that logs hover, click, release, drag, drop and scroll events under its object's name.
// It has no handler for the press itself, so no log here contains an entry for one. The log
// pointer is used unchecked and must be set before an event arrives.
class Everything : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerClickHandler,
                   public IPointerUpHandler,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IDropHandler,
                   public IScrollHandler {
  ORV_COMPONENT(Everything)

 public:
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnInitializePotentialDrag(PointerEventData&) override { Note("init"); }
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
  void OnDrag(PointerEventData& e) override {
    Note("drag");
    // Adds up the movement of each drag event, so a test can tell whether part of the way was
    // lost, for instance at the threshold.
    dragged += e.delta;
  }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
  void OnDrop(PointerEventData&) override { Note("drop"); }
  void OnScroll(PointerEventData& e) override { Note("scroll:" + std::to_string(static_cast<int>(e.scrollDelta.y))); }
  glm::vec2 dragged{0.0f};

 private:
  void Note(const std::string& what) { g_log->push_back(gameObject()->name() + ":" + what); }
};

// Takes typed text; with `swallow` it keeps the arrow keys too.
class Typist : public Selectable, public IKeyboardHandler, public ICancelHandler {
  ORV_COMPONENT(Typist)

 public:
  void OnKeyboard(KeyEventData& k) override {
    // Finished text is appended, while a composition replaces the one before it, as each editing
    // event carries the whole unfinished string.
    if (k.kind == KeyEventData::Kind::TextInput) typed += k.text;
    if (k.kind == KeyEventData::Kind::TextEditing) composing = k.text;
    // Marks each key press as used, whichever key it is, which keeps the event system from
    // navigating with it.
    if (swallow && k.kind == KeyEventData::Kind::KeyDown) k.Use();
  }
  void OnCancel(BaseEventData&) override { ++cancels; }
  std::string typed, composing;
  bool swallow = false;
  int cancels = 0;
};

// Lets clicks through its left half.
class LeftHalfOpen : public Component, public ICanvasRaycastFilter {
  ORV_COMPONENT(LeftHalfOpen)

 public:
  // False takes the object out of the hit test at that point, so the pointer reaches what lies
  // behind. On the 800 wide screen, x = 400 is the middle.
  bool IsRaycastLocationValid(glm::vec2 p) override { return p.x >= 400; }
};

class EventRoutingTest : public orv::test::UiTestEngine {
 protected:
  void SetUp() override {
    Start(800, 600);
    g_log = &log_;
    canvas = Canvas::Create();
    canvas->referenceResolution = {800, 600};
    es = EventSystem::EnsureExists();
  }
  void TearDown() override {
    // The objects are torn down while the log is still in place, so a handler that fires during
    // teardown has somewhere to write. The pointer is cleared only afterwards.
    UiTestEngine::TearDown();
    g_log = nullptr;
  }
  // A rect of `size` with its centre at screen point `c`.
  RectTransform* Box(const std::string& name, Transform* parent, glm::vec2 c, glm::vec2 size) {
    RectTransform* rt = RectTransform::Create(name, parent);
    // The parent must be a RectTransform, since the cast is not checked. Its lower left corner is
    // subtracted because the position counts from there: in a 300 x 300 panel centred on (300,
    // 300) the corner is (150, 150), so a child centred on (300, 300) gets (150, 150).
    const Rect pr = dynamic_cast<RectTransform*>(parent)->GetWorldRect();
    rt->setAnchors({0, 0}, {0, 0});
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(c - pr.min());
    rt->gameObject()->AddComponent<Image>();
    return rt;
  }
  // Hands over the entries and leaves the log empty, so each check sees only what happened since
  // the last Take().
  std::vector<std::string> Take() { return std::exchange(log_, {}); }
  Canvas* canvas = nullptr;
  EventSystem* es = nullptr;
  std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(EventRoutingTest, EnterAndExitFollowTheHitChain) {
  RectTransform* panel = Box("panel", canvas->transform(), {300, 300}, {300, 300});
  panel->gameObject()->AddComponent<Everything>();
  RectTransform* child = Box("child", panel, {300, 300}, {100, 100});
  child->gameObject()->AddComponent<Everything>();
  RectTransform* other = Box("other", canvas->transform(), {600, 300}, {100, 100});
  other->gameObject()->AddComponent<Everything>();

  // Inside the panel, which covers x 150 to 450, but left of the child, which starts at 250.
  es->SimulatePointerMove({200, 300});
  EXPECT_EQ(Take(), (Log{"panel:enter"}));
  es->SimulatePointerMove({300, 300});  // into the child: the panel stays entered
  EXPECT_EQ(Take(), (Log{"child:enter"}));
  es->SimulatePointerMove({600, 300});
  // The exits run from the inner object outwards, and both come before the object newly under the
  // pointer is entered.
  EXPECT_EQ(Take(), (Log{"child:exit", "panel:exit", "other:enter"}));
  es->SimulatePointerMove({780, 580});
  EXPECT_EQ(Take(), (Log{"other:exit"}));
}

TEST_F(EventRoutingTest, ADragPastTheThresholdTakesThePressFromTheButtonBelowAndDropsOnTheTarget) {
  RectTransform* panel = Box("panel", canvas->transform(), {300, 300}, {400, 400});
  auto* rec = panel->gameObject()->AddComponent<Everything>();
  // The button has no drag handler, so the panel above it in the hierarchy takes the drag while
  // the button takes the press.
  RectTransform* button = Box("button", panel, {300, 300}, {100, 50});
  int clicks = 0;
  button->gameObject()->AddComponent<Button>()->onClick().AddListener([&] { ++clicks; });
  Box("target", canvas->transform(), {700, 300}, {100, 100})->gameObject()->AddComponent<Everything>();

  // A small wobble is still a click.
  es->SimulateDrag({300, 300}, {305, 303}, 2);
  EXPECT_EQ(clicks, 1);
  Log events = Take();
  EXPECT_EQ(std::count(events.begin(), events.end(), "panel:begin"), 0);
  // The panel is told of a possible drag at the press, before it is known whether one will follow.
  EXPECT_EQ(std::count(events.begin(), events.end(), "panel:init"), 1);

  // Four moves of 100 each. The log below shows one drag entry per move, the first of them right
  // after the begin.
  es->SimulateDrag({300, 300}, {700, 300}, 4);
  EXPECT_EQ(clicks, 1) << "a drag is no click";
  events = Take();
  // Enter and exit come and go as the pointer moves; the drag sequence is what matters.
  Log drag;
  for (const auto& e : events)
    if (e.find("enter") == std::string::npos && e.find("exit") == std::string::npos) drag.push_back(e);
  // The target gets its drop before the panel's drag ends, so a source can find out in its end
  // handler what became of the drop. There is no release entry for the panel, as the press
  // belonged to the button.
  EXPECT_EQ(drag, (Log{"panel:init", "panel:begin", "panel:drag", "panel:drag", "panel:drag", "panel:drag",
                       "target:drop", "panel:end"}));
  // The full 400: the movement that crossed the threshold counts, and the wobble earlier added
  // nothing.
  EXPECT_EQ(rec->dragged, glm::vec2(400, 0));
}

TEST_F(EventRoutingTest, ScrollGoesToTheHandlerUnderThePointer) {
  Box("list", canvas->transform(), {200, 300}, {200, 200})->gameObject()->AddComponent<Everything>();
  es->SimulateScroll({200, 300}, {0, -2});
  // Outside the list, which ends at x = 300, so no handler receives this one.
  es->SimulateScroll({600, 300}, {0, 1});
  // The pointer's movement may log enter and exit entries as well, so the scroll entries are
  // counted instead of comparing the whole log.
  Log events = Take();
  EXPECT_EQ(std::count(events.begin(), events.end(), "list:scroll:-2"), 1);
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& s) { return s.find("scroll") != std::string::npos; }), 1);
}

TEST_F(EventRoutingTest, FiltersAndCanvasGroupsLetThePointerThrough) {
  int below = 0, above = 0;
  Box("below", canvas->transform(), {400, 300}, {400, 200})->gameObject()->AddComponent<Button>()->onClick().AddListener([&] { ++below; });
  // Same place and size as the first button, and made later, so it lies on top.
  RectTransform* cover = Box("cover", canvas->transform(), {400, 300}, {400, 200});
  cover->gameObject()->AddComponent<Button>()->onClick().AddListener([&] { ++above; });
  es->SimulateClick({300, 300});
  EXPECT_EQ(above, 1) << "the top-most target blocks what is below";
  EXPECT_EQ(below, 0);

  cover->gameObject()->AddComponent<LeftHalfOpen>();
  // The click at 300 falls through the open half to the button below; the one at 500 still meets
  // the cover.
  es->SimulateClick({300, 300});
  es->SimulateClick({500, 300});
  EXPECT_EQ(below, 1);
  EXPECT_EQ(above, 2);

  auto* group = cover->gameObject()->AddComponent<CanvasGroup>();
  group->setBlocksRaycasts(false);
  // This point passes the filter, so it is the group alone that lets the click through.
  es->SimulateClick({500, 300});
  EXPECT_EQ(below, 2);
  group->setBlocksRaycasts(true);
  group->setInteractable(false);
  // Neither counter moves: the cover catches the click again but does not act on it.
  es->SimulateClick({500, 300});
  EXPECT_EQ(above, 2) << "a group that is not interactable disables its controls";
  EXPECT_EQ(below, 2) << "but still blocks";
}

TEST_F(EventRoutingTest, KeysSelectNavigateSubmitCancelAndTypeIntoTheSelectedObject) {
  // A 2 x 2 grid of buttons and a text box below them.
  Button* b[4];
  int clicked[4] = {0, 0, 0, 0};
  // With y upwards, indices 0 and 1 are the upper row and 2 and 3 the lower one.
  const glm::vec2 at[4] = {{200, 500}, {400, 500}, {200, 400}, {400, 400}};
  for (int i = 0; i < 4; ++i) {
    b[i] = Box("b" + std::to_string(i), canvas->transform(), at[i], {120, 60})->gameObject()->AddComponent<Button>();
    b[i]->onClick().AddListener([&clicked, i] { ++clicked[i]; });
  }
  auto* typist = Box("typist", canvas->transform(), {300, 200}, {300, 60})->gameObject()->AddComponent<Typist>();

  // Nothing is selected yet, so this is also the case of a first Tab without a starting point.
  es->SimulateKey(SDLK_TAB);
  EXPECT_EQ(es->currentSelectedGameObject(), b[0]->gameObject()) << "reading order: top-left first";
  es->SimulateKey(SDLK_RIGHT);
  EXPECT_EQ(es->currentSelectedGameObject(), b[1]->gameObject());
  es->SimulateKey(SDLK_DOWN);
  EXPECT_EQ(es->currentSelectedGameObject(), b[3]->gameObject());
  EXPECT_TRUE(b[3]->hasSelection());
  EXPECT_FALSE(b[1]->hasSelection());
  es->SimulateKey(SDLK_RETURN);
  EXPECT_EQ(clicked[3], 1);
  // Backwards in reading order: from the fourth button to the third.
  es->SimulateKey(SDLK_TAB, KMOD_LSHIFT);
  EXPECT_EQ(es->currentSelectedGameObject(), b[2]->gameObject());
  es->SimulateKey(SDLK_LEFT);  // nothing further left: focus stays
  EXPECT_EQ(es->currentSelectedGameObject(), b[2]->gameObject());
  b[0]->setNavigationMode(Navigation::None);
  // The first button lies straight above the third but no longer takes part, so the search goes on
  // to the second, up and to the right.
  es->SimulateKey(SDLK_UP);
  EXPECT_EQ(es->currentSelectedGameObject(), b[1]->gameObject()) << "a control without navigation is passed over";

  // A press on the text box selects it; typed text and compositions go there only.
  es->SimulateClick({300, 200});
  EXPECT_EQ(es->currentSelectedGameObject(), typist->gameObject());
  es->SimulateTextEditing("ㄋㄧ", 2);
  es->SimulateTextInput("你好");
  EXPECT_EQ(typist->typed, "你好");
  EXPECT_EQ(typist->composing, "ㄋㄧ");
  es->SimulateKey(SDLK_ESCAPE);
  EXPECT_EQ(typist->cancels, 1);
  typist->swallow = true;
  es->SimulateKey(SDLK_UP);
  // The same key moved the selection a few steps earlier; the handler's Use() makes the
  // difference.
  EXPECT_EQ(es->currentSelectedGameObject(), typist->gameObject()) << "a key the handler used does not navigate";
  // A press on nothing clears the focus.
  es->SimulateClick({700, 50});
  EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
  EXPECT_FALSE(typist->hasSelection());
}

}  // namespace
