// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "client/ui/UIEvent.h"
#include "client/ui/UIEventDrag.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"

using namespace orv;
using namespace orv::engine;

namespace {

// Checks UIEvent as a hub that keeps a list of listeners for each kind of event, first from native
// code and then from scripts. The native fixture builds a canvas with one 100 by 100 widget that
// carries an Image and a hub, and most tests press or click it at screen point (400, 300).
// Listeners append words to one shared list that is compared as a whole, so the order and the
// number of calls are tested together. The script tests need no pointer: they raise kinds by
// number directly on the hub.
std::vector<std::string>* g_calls = nullptr;
// A free function captures nothing, so it reaches the fixture's list through g_calls and may run
// only between SetUp and TearDown.
void PlainListener(UIEvent&) { g_calls->push_back("plain"); }

class UIEventTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_calls = &calls;
    Canvas* canvas = Canvas::Create();
    es = EventSystem::EnsureExists();
    RectTransform* rt = RectTransform::Create("widget", canvas->transform());
    rt->setSizeDelta({100, 100});
    rt->gameObject()->AddComponent<Image>();
    hub = rt->gameObject()->AddComponent<UIEvent>();
  }
  void TearDown() override {
    // The base class goes first while g_calls is still set, so a listener called during teardown
    // would still find a list to write to.
    EngineTest::TearDown();
    g_calls = nullptr;
  }
  void Click() { es->SimulateClick({400, 300}); }
  std::vector<std::string> calls;
  EventSystem* es = nullptr;
  UIEvent* hub = nullptr;
};

TEST_F(UIEventTest, PointerEventsRaiseTheirKindsInRegistrationOrder) {
  const int click = static_cast<int>(EventTriggerType::PointerClick);
  hub->SetListener(EventTriggerType::PointerDown, [&](UIEvent&) { calls.push_back("down"); });
  hub->SetListener(EventTriggerType::PointerUp, [&](UIEvent&) { calls.push_back("up"); });
  // Kinds can be given as the enum or as its number; both land in the same lists.
  hub->SetListener(click, [&](UIEvent& e) {
    auto* data = dynamic_cast<PointerEventData*>(e.eventData.get());
    // Inside a lambda a failed ASSERT only leaves the lambda. The test would go on and fail again
    // below, as "click1" would be missing.
    ASSERT_NE(data, nullptr);
    calls.push_back("click1 at " + std::to_string(static_cast<int>(data->position.x)));
  });
  hub->SetListener(click, [&](UIEvent&) { calls.push_back("click2"); });
  // Set to show that a click without movement is no drag: "drag" must not turn up in the list.
  hub->SetListener(EventTriggerType::Drag, [&](UIEvent&) { calls.push_back("drag"); });
  Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"down", "up", "click1 at 400", "click2"}));
  EXPECT_NE(hub->eventData, nullptr) << "the last event is kept";

  calls.clear();
  es->SimulateClick({10, 10});
  EXPECT_TRUE(calls.empty()) << "a click beside the widget";
}

TEST_F(UIEventTest, PressFeedbackScalesRecoloursAndSwapsTheSpriteThenRestores) {
  // A frame of 0.05 s makes the scale steps easy to compute: one frame is half of the 0.1 s
  // animation, so the scale is 1 + 0.1 * 0.5 = 1.05.
  setFrameSeconds(0.05);
  hub->clickScale = true;
  hub->enabledImageChange = true;
  auto tex = Texture::Create(4, 4);
  auto normal = Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f});
  auto pressed = Sprite::Create(tex, {0, 0, 2, 2}, {0.5f, 0.5f});
  auto* img = hub->gameObject()->GetComponent<Image>();
  img->setSprite(normal);
  hub->sprite_Press = pressed;
  runFrames(1);  // Start: the normal scale and sprite are taken
  es->SimulatePointerDown({400, 300});
  // Colour and sprite change within the press itself, before another frame runs. Only the scale
  // needs frames.
  EXPECT_EQ(img->color(), hub->Presscolor);
  EXPECT_EQ(img->sprite(), pressed);
  runFrames(1);
  EXPECT_NEAR(hub->transform()->localScale().x, 1.05f, 1e-4);  // half of 0.1 s, linear
  // Two more frames bring the time to 0.15 s, past the end of the animation; the scale must stop
  // at 1.1 and not overshoot.
  runFrames(2);
  EXPECT_NEAR(hub->transform()->localScale().x, 1.1f, 1e-4);
  es->SimulatePointerUp({400, 300});
  EXPECT_EQ(img->color(), Color::White());
  EXPECT_EQ(img->sprite(), normal);
  runFrames(3);
  EXPECT_NEAR(hub->transform()->localScale().x, 1.0f, 1e-4);
}

TEST_F(UIEventTest, ClickSoundOnlyForIdsOneTo65535) {
  std::vector<int> played;
  // The player is a static member shared by all hubs. It is put back at the end because the
  // replacement refers to the local `played`, which is gone after this test.
  auto keep = UIEvent::playClickSound;
  UIEvent::playClickSound = [&](int id) { played.push_back(id); };
  // Both ends of the range, 1 and 65535, must play; 0, -3 and 70000 lie outside it and stay
  // silent.
  for (int id : {0, 70000, 1, 65535, -3}) {
    hub->clickAudioId = id;
    Click();
  }
  UIEvent::playClickSound = keep;
  EXPECT_EQ(played, (std::vector<int>{1, 65535}));
}

TEST_F(UIEventTest, PassingClickEventReachesTheWidgetUnderneathAsSubmitThenClick) {
  // A second widget under the first (created earlier, so drawn below it).
  auto* canvasT = hub->transform()->parent();
  RectTransform* below = RectTransform::Create("below", canvasT);
  below->setSizeDelta({200, 200});
  below->gameObject()->AddComponent<Image>();
  // A new child comes last among its siblings and so on top; index 0 puts this one beneath the
  // hub. At 200 by 200 it covers the hub's whole area, so the click point lies in both.
  below->SetSiblingIndex(0);
  auto* under = below->gameObject()->AddComponent<UIEvent>();
  under->SetListener(EventTriggerType::Submit, [&](UIEvent&) { calls.push_back("under submit"); });
  under->SetListener(EventTriggerType::PointerClick, [&](UIEvent&) { calls.push_back("under click"); });
  under->SetListener(EventTriggerType::PointerDown, [&](UIEvent&) { calls.push_back("under down"); });
  hub->SetListener(EventTriggerType::PointerClick, [&](UIEvent&) { calls.push_back("top click"); });
  Click();
  // Without the flag the upper widget takes everything: the lower one does not even get the press.
  EXPECT_EQ(calls, std::vector<std::string>{"top click"});
  calls.clear();
  hub->passingClickEvent = true;
  Click();
  // With the flag the press goes through as well, which is why "under down" comes first. The hub's
  // own click listener still runs before the click is passed on.
  EXPECT_EQ(calls, (std::vector<std::string>{"under down", "top click", "under submit", "under click"}));
}

TEST_F(UIEventTest, DragsAreDeliveredOnlyWithADragListenerAtStart) {
  PointerEventData d;
  hub->SetListener(EventTriggerType::EndDrag, [&](UIEvent&) { calls.push_back("end drag"); });
  runFrames(1);
  // Too late to count: the frame above ran Start while no Drag listener was set, so OnDrag calls
  // nothing. EndDrag is delivered all the same.
  hub->SetListener(EventTriggerType::Drag, [&](UIEvent&) { calls.push_back("drag"); });
  hub->OnDrag(d);
  hub->OnEndDrag(d);
  hub->OnEndEdit();
  EXPECT_EQ(calls, std::vector<std::string>{"end drag"});
  EXPECT_EQ(hub->eventData, nullptr);  // OnEndEdit carries none
  EXPECT_EQ(hub->gameObject()->GetComponent<UIEventDrag>(), nullptr);  // drags go on to the parents

  auto* other = RectTransform::Create("dragged", hub->transform()->parent())->gameObject()->AddComponent<UIEvent>();
  // Set before the first frame this time, so Start finds it and adds the UIEventDrag component
  // that hands drags to the hub.
  other->SetListener(EventTriggerType::Drag, [&](UIEvent&) { calls.push_back("other drag"); });
  runFrames(1);
  ASSERT_NE(other->gameObject()->GetComponent<UIEventDrag>(), nullptr);
  other->gameObject()->GetComponent<UIEventDrag>()->OnDrag(d);
  EXPECT_EQ(calls.back(), "other drag");
}

TEST_F(UIEventTest, TheSameActionIsRegisteredOnce) {
  hub->SetListener(EventTriggerType::PointerClick, PlainListener);
  hub->SetListener(EventTriggerType::PointerClick, PlainListener);
  // Two lambdas cannot be compared, so the address of `token` serves as their identity. The second
  // registration under that key is dropped and the first one stays, hence "keyed" and not "keyed
  // again".
  int token = 0;
  hub->SetListener(
      EventTriggerType::PointerClick, [&](UIEvent&) { calls.push_back("keyed"); }, &token);
  hub->SetListener(
      EventTriggerType::PointerClick, [&](UIEvent&) { calls.push_back("keyed again"); }, &token);
  hub->SetListener(EventTriggerType::PointerDown, PlainListener);  // another kind: its own list
  // Kind 4 is PointerClick. Its four registrations leave two entries: PlainListener once and the
  // keyed lambda once.
  EXPECT_EQ(hub->listenerCount(4), 2);
  Click();
  // The first "plain" comes from the press, the second from the click.
  EXPECT_EQ(calls, (std::vector<std::string>{"plain", "plain", "keyed"}));
}

TEST_F(UIEventTest, AFailingListenerIsLoggedAndTheNextStillRuns) {
  hub->SetListener(EventTriggerType::PointerClick, [](UIEvent&) { throw std::runtime_error("listener blew up"); });
  hub->SetListener(EventTriggerType::PointerClick, [&](UIEvent&) { calls.push_back("second"); });
  // The exception must not leave the dispatch: it is caught for each listener, so Click returns
  // normally and the second listener gets its turn.
  Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "listener blew up"));
}

TEST_F(UIEventTest, AListenerMayClearAndReRegisterWhileDispatching) {
  // The store dialog's pattern: clear the button's listeners, set a new one.
  hub->SetListener(EventTriggerType::PointerClick, [&](UIEvent& e) {
    calls.push_back("old");
    // This removes the very listener that is running. The next line still uses what the lambda
    // captured, so the dispatch has to keep it alive until it returns.
    e.ClearListener();
    e.SetListener(EventTriggerType::PointerClick, [&](UIEvent&) { calls.push_back("new"); });
  });
  hub->SetListener(EventTriggerType::PointerClick, [&](UIEvent&) { calls.push_back("old2"); });
  Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"old", "old2"})) << "this delivery finishes with the list it began with";
  calls.clear();
  Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"new"}));
  hub->ClearListener();
  calls.clear();
  Click();
  EXPECT_TRUE(calls.empty());
}

}  // namespace

namespace {

class UIEventScriptTest : public test::ScriptHostTest {
 protected:
  UIEvent* Hub(const std::string& name) {
    // Searches the engine's objects by name, as the widget is created in the script and no pointer
    // to it comes back. Null if no object has the name.
    for (const auto& go : Engine::Get().objects())
      if (go->name() == name) return go->GetComponent<UIEvent>();
    return nullptr;
  }
};

TEST_F(UIEventScriptTest, ScriptListenersAreCalledWithTheHubOncePerFunctionUntilCleared) {
  // Run gives back the error text, and an empty string means the script went through.
  ASSERT_EQ(Run(R"(
    local go = GameObject.New("widget")
    hub = go:AddComponent("UIEvent")
    clicks, downs = 0, 0
    local function onClick(e) clicks = clicks + 1; same = (e == hub) end
    hub:SetListener(4, onClick)
    hub:SetListener(4, onClick)
    hub:SetListener(2, function() downs = downs + 1 end)
  )"), "");
  UIEvent* hub = Hub("widget");
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->listenerCount(4), 1) << "the same function twice is kept once";
  hub->CallEventDelegate(4);
  hub->CallEventDelegate(2);
  // `same` proves that the listener got this hub as its argument, not another wrapper that
  // compares unequal.
  EXPECT_TRUE(Eval("clicks == 1 and downs == 1 and same"));
  EXPECT_NE(Run("hub:SetListener(4, 'not a function')"), "");
  ASSERT_EQ(Run("hub:ClearListener()"), "");
  // Raising a kind without listeners does nothing, so the count stays at 1.
  hub->CallEventDelegate(4);
  EXPECT_TRUE(Eval("clicks == 1"));
}

}  // namespace
