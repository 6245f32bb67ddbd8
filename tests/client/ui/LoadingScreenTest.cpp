// SPDX-License-Identifier: MIT
// The boot loading screen as drawn on the software renderer, with the
// pictures the client carries in its built-in resources.
#include <gtest/gtest.h>

#include "client/core/ConstString.h"
#include "client/ui/LoadingScreen.h"
#include "client/ui/UIWait.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/platform/Application.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "support/GoldenImage.h"
#include "support/TestEngine.h"

using namespace orv;

namespace {

// Draws the boot loading screen on a headless 1280 x 720 software device and checks it twice,
// first through its widgets and then through the pixels. The resource path is set before the
// screen is built, so that the pictures are looked up in the source tree. Progress is set before
// the one frame runs, and that frame is what the golden image is compared with.
class LoadingScreenTest : public test::EngineTest {
 protected:
  std::unique_ptr<engine::RenderDevice> MakeDevice() override {
    return engine::SdlRenderDevice::CreateHeadless(1280, 720);
  }
};

TEST_F(LoadingScreenTest, DrawsTheBackdropTipsAndProgress) {
  engine::ApplicationPaths paths;
  paths.dataPath = std::string(ORV_SOURCE_DIR) + "/src/app";  // its Resources/ folder
  engine::Application::SetPaths(paths);
  UIWait* wait = LoadingScreen::Build();
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->gameObject()->name(), "UIWait");
  // Any value above 0 would keep the slider on screen; UIWait hides it at exactly 0, which would
  // change the picture.
  wait->ShowProgress(0.4242f);
  EXPECT_EQ(wait->text_ProgressPercent->text(), ConstString_Basic::FormatPercent(0.4242f));
  EXPECT_EQ(wait->text_Progress->text(), ConstString::Inst()->FormatGameLoading(0.4242f));
  EXPECT_FLOAT_EQ(wait->slider_Progress->value(), 0.4242f);
  runFrames(1);
  EXPECT_FALSE(log().Contains(engine::LogLevel::Warning, "is missing")) << "every picture was found";
  EXPECT_TRUE(test::MatchesGolden(test::ReadFrame(engine().device()), "client/ui/golden/loading_screen.png", 4));
}

}  // namespace
