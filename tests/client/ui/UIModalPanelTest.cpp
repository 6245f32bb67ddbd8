// SPDX-License-Identifier: MIT
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/ui/UIModalPanel.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTestEngine.h"

using namespace orv;
using namespace orv::engine;

namespace {

// The store-redirect texts (Traditional Chinese set).
const std::string kTitle = "系統";
const std::string kContent = "遊戲版本不符，前往下載新版本？";
const std::string kButton = "確定";

class UIModalPanelTest : public test::UiTestEngine {};

TEST_F(UIModalPanelTest, BuildsTheTextsAndReportsButtonClicks) {
  Start(800, 600);
  int clicks = 0;
  UIModalPanel p = UIModalPanel::Create(kTitle, kContent, kButton, [&] { ++clicks; });
  ASSERT_TRUE(p.root && p.title && p.content && p.buttonLabel && p.button);
  EXPECT_EQ(p.title->text(), kTitle);
  EXPECT_EQ(p.content->text(), kContent);
  EXPECT_EQ(p.buttonLabel->text(), kButton);
  EXPECT_EQ(p.title->fontSize(), 26);
  runFrames(2);  // the null device draws nothing, and nothing breaks

  // Centred on the screen, the button inside the panel's lower half.
  const Rect frame = p.root->transform()->Find("Frame")->gameObject()->GetComponent<RectTransform>()->GetWorldRect();
  EXPECT_NEAR(frame.center().x, 400, 0.5f);
  EXPECT_NEAR(frame.center().y, 300, 0.5f);
  const Rect button = p.button->gameObject()->GetComponent<RectTransform>()->GetWorldRect();
  EXPECT_GT(button.yMin(), frame.yMin());
  EXPECT_LT(button.yMax(), frame.center().y);
  // The content text fits between the title bar and the button.
  const Rect content = p.content->rectTransform()->GetWorldRect();
  EXPECT_GT(content.yMin(), button.yMax());
  EXPECT_LT(content.yMax(), p.title->rectTransform()->GetWorldRect().yMin());

  EventSystem* es = EventSystem::current();
  ASSERT_NE(es, nullptr);
  es->SimulateClick(button.center());
  EXPECT_EQ(clicks, 1) << "a click on the label reaches the button";
  es->SimulateClick({10, 10});
  es->SimulateClick(frame.center() + glm::vec2(0, 60));
  EXPECT_EQ(clicks, 1) << "the shade and the panel take other clicks";

  // The boot's way: replace the listener and the texts.
  p.button->ClearListener();
  int redirected = 0;
  p.button->SetListener(EventTriggerType::PointerClick, [&](UIEvent&) { ++redirected; });
  p.SetTexts("System", "Game vision not matched, go to download new vision?", "Confirm");
  es->SimulateClick(button.center());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(redirected, 1);
  EXPECT_EQ(p.content->text(), "Game vision not matched, go to download new vision?");

  p.SetActive(false);
  es->SimulateClick(button.center());
  EXPECT_EQ(redirected, 1) << "a hidden panel takes no clicks";
}

TEST_F(UIModalPanelTest, PanelDrawsHeadlessOverTheScreenWithItsTexts) {
  Start(1024, 768, true);
  UIModalPanel p = UIModalPanel::Create(kTitle, kContent, kButton);
  runFrames(2);
  const Frame f = ReadFrame();
  // Corners: the shade darkens the black clear colour to black; the panel
  // body is the dark slate colour; the button is blue.
  const Rect frameRect =
      p.root->transform()->Find("Frame")->gameObject()->GetComponent<RectTransform>()->GetWorldRect();
  const int left = static_cast<int>(frameRect.xMin());
  const int bottom = 768 - static_cast<int>(frameRect.yMin());
  EXPECT_EQ(f.At(5, 5).r, 0);
  EXPECT_EQ(f.At(5, 5).b, 0);
  const SDL_Color body = f.At(left + 20, bottom - 10);
  EXPECT_EQ(body.r, 34);
  EXPECT_EQ(body.b, 54);
  const Rect b = p.button->gameObject()->GetComponent<RectTransform>()->GetWorldRect();
  const SDL_Color button = f.At(static_cast<int>(b.xMin()) + 4, 768 - static_cast<int>(b.yMax()) + 4);
  EXPECT_EQ(button.b, 228);

  // Each text leaves light glyph pixels inside its own rect.
  auto inkIn = [&](Text* t) {
    const Rect r = t->rectTransform()->GetWorldRect();
    int ink = 0;
    for (int y = 768 - static_cast<int>(r.yMax()); y < 768 - static_cast<int>(r.yMin()); ++y)
      for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMax()); ++x)
        ink += f.At(x, y).r > 180 && f.At(x, y).g > 180;
    return ink;
  };
  EXPECT_GT(inkIn(p.title.get()), 100);
  EXPECT_GT(inkIn(p.content.get()), 300);
  EXPECT_GT(inkIn(p.buttonLabel.get()), 100);
  EXPECT_GE(p.content->CurrentLayout().lines.size(), 1u);

  // For a look by eye: ORV_UI_SCREENSHOT=/tmp/panel.png
  if (const char* shot = std::getenv("ORV_UI_SCREENSHOT")) {
    EXPECT_TRUE(engine().device().SaveScreenshot(shot));
    p.SetTexts("System", "Game vision not matched, go to download new vision?", "Confirm");
    runFrames(1);
    EXPECT_TRUE(engine().device().SaveScreenshot(std::string(shot) + ".en.png"));
  }
}

}  // namespace
