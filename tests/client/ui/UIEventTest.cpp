// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "client/ui/UIEvent.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"

using namespace orv;
using namespace orv::engine;

namespace {

std::vector<std::string>* g_calls = nullptr;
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
  hub->SetListener(click, [&](UIEvent& e) {
    auto* data = dynamic_cast<PointerEventData*>(e.eventData.get());
    ASSERT_NE(data, nullptr);
    calls.push_back("click1 at " + std::to_string(static_cast<int>(data->position.x)));
  });
  hub->SetListener(click, [&](UIEvent&) { calls.push_back("click2"); });
  hub->SetListener(EventTriggerType::Drag, [&](UIEvent&) { calls.push_back("drag"); });
  Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"down", "up", "click1 at 400", "click2"}));
  EXPECT_NE(hub->eventData, nullptr) << "the last event is kept";

  calls.clear();
  es->SimulateClick({10, 10});
  EXPECT_TRUE(calls.empty()) << "a click beside the widget";
}

TEST_F(UIEventTest, TheSameActionIsRegisteredOnce) {
  hub->SetListener(EventTriggerType::PointerClick, PlainListener);
  hub->SetListener(EventTriggerType::PointerClick, PlainListener);
  int token = 0;
  hub->SetListener(
      EventTriggerType::PointerClick, [&](UIEvent&) { calls.push_back("keyed"); }, &token);
  hub->SetListener(
      EventTriggerType::PointerClick, [&](UIEvent&) { calls.push_back("keyed again"); }, &token);
  hub->SetListener(EventTriggerType::PointerDown, PlainListener);  // another kind: its own list
  EXPECT_EQ(hub->listenerCount(4), 2);
  Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"plain", "plain", "keyed"}));
}

TEST_F(UIEventTest, AFailingListenerIsLoggedAndTheNextStillRuns) {
  hub->SetListener(EventTriggerType::PointerClick, [](UIEvent&) { throw std::runtime_error("listener blew up"); });
  hub->SetListener(EventTriggerType::PointerClick, [&](UIEvent&) { calls.push_back("second"); });
  Click();
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "listener blew up"));
}

TEST_F(UIEventTest, AListenerMayClearAndReRegisterWhileDispatching) {
  // The store dialog's pattern: clear the button's listeners, set a new one.
  hub->SetListener(EventTriggerType::PointerClick, [&](UIEvent& e) {
    calls.push_back("old");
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
    for (const auto& go : Engine::Get().objects())
      if (go->name() == name) return go->GetComponent<UIEvent>();
    return nullptr;
  }
};

TEST_F(UIEventScriptTest, ScriptListenersAreCalledWithTheHubOncePerFunctionUntilCleared) {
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
  EXPECT_TRUE(Eval("clicks == 1 and downs == 1 and same"));
  EXPECT_NE(Run("hub:SetListener(4, 'not a function')"), "");
  ASSERT_EQ(Run("hub:ClearListener()"), "");
  hub->CallEventDelegate(4);
  EXPECT_TRUE(Eval("clicks == 1"));
}

}  // namespace
