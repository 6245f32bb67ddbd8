// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "client/ui/StoreRedirectPanel.h"
#include "client/ui/UIEvent.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestEngine.h"

using namespace orv;
using namespace orv::engine;

namespace {
// Shows the store prompt through StoreRedirectPanel, once where the presenter must build a panel
// and once where OrvResource already names one. Each test passes an action that changes a local
// counter, triggers a click and reads the counter back. The first click goes through the event
// system, the second straight to the button's delegate.
class StoreRedirectPanelTest : public test::UiTestEngine {};

TEST_F(StoreRedirectPanelTest, BuildsOnePlainPanelWhenTheSceneHasNone) {
  Start(800, 600);
  StoreRedirectPanel presenter;
  int opened = 0;
  presenter.Show("System", "Game vision not matched, go to download new vision?", "Confirm", "https://store.example/x",
                 [&] { ++opened; });
  // The two actions add different amounts so the total tells which ran: 10 means only this one, 1
  // only the first, 11 both.
  presenter.Show("System", "again", "Confirm", "https://store.example/x", [&] { opened += 10; });
  runFrames(1);
  int panels = 0;
  for (const auto& go : Engine::Get().objects())
    if (auto* t = go->GetComponent<Text>(); t && t->text() == "again") ++panels;
  ASSERT_EQ(panels, 1) << "the second Show reuses the panel";
  // The button's listener was replaced: one click opens once, with the new action.
  UIEvent* button = nullptr;
  for (const auto& go : Engine::Get().objects())
    if (auto* e = go->GetComponent<UIEvent>()) button = e;
  ASSERT_NE(button, nullptr);
  // The click is aimed at the centre of the button's world rect, so it also shows that the button
  // can be reached there.
  EventSystem::current()->SimulateClick(button->gameObject()->GetComponent<RectTransform>()->GetWorldRect().center());
  EXPECT_EQ(opened, 10);
  EXPECT_TRUE(log().Contains(LogLevel::Log, "Store redirect : System | again | Confirm | https://store.example/x"));
}

TEST_F(StoreRedirectPanelTest, UsesTheScenePanelWhenAssigned) {
  Start(800, 600);
  OrvResource* r = OrvResource::instance();
  GameObject* panel = GameObject::Create("uiOrvResource");
  // Starts inactive, so the activeSelf check below proves that Show switched it on.
  panel->SetActive(false);
  auto text = [&](const char* n) {
    GameObject* g = GameObject::Create(n);
    g->transform()->SetParent(panel->transform());
    return g->AddComponent<Text>();
  };
  r->uiOrvResource = panel;
  r->text_Title = text("title");
  r->text_Content = text("content");
  r->text_Button = text("button");
  GameObject* b = GameObject::Create("check");
  b->transform()->SetParent(panel->transform());
  r->event_Check = b->AddComponent<UIEvent>();
  int opened = 0;
  // The presenter is a temporary and is gone after this statement. The click below therefore also
  // shows that the listener outlives it.
  StoreRedirectPanel().Show("系統", "遊戲版本不符，前往下載新版本？", "確定", "https://s", [&] { ++opened; });
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(r->text_Content->text(), "遊戲版本不符，前往下載新版本？");
  r->event_Check->CallEventDelegate(static_cast<int>(EventTriggerType::PointerClick));
  EXPECT_EQ(opened, 1);
}
}  // namespace
