// SPDX-License-Identifier: MIT
// Test fixture for UI tests that need a particular screen: an engine on a
// manual clock with either the null device of a given size or the headless
// software renderer, plus helpers to read back the drawn frame.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/gfx/RenderDevice.h"
#include "support/TestEngine.h"

namespace orv::test {

class UiTestEngine : public ::testing::Test {
 protected:
  // Call from the test (or a derived SetUp) before anything else.
  void Start(int width = 800, int height = 600, bool headless = false) {
    clock_ = std::make_shared<engine::ManualClock>();
    engine::Time::SetClock(clock_);
    capture_ = std::make_unique<ScopedLogCapture>();
    std::unique_ptr<engine::RenderDevice> device;
    if (headless)
      device = engine::SdlRenderDevice::CreateHeadless(width, height);
    else
      device = std::make_unique<engine::NullRenderDevice>(width, height);
    ASSERT_TRUE(device) << "no headless renderer";
    engine_ = std::make_unique<engine::Engine>(std::move(device));
  }
  void TearDown() override {
    engine_.reset();
    capture_.reset();
    engine::Time::SetClock(nullptr);
  }
  void runFrames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock_->Advance(1.0 / 30.0);
      engine_->RunFrame();
    }
  }
  engine::Engine& engine() { return *engine_; }
  engine::CapturingLogSink& log() { return capture_->sink(); }

  // The last frame as RGBA bytes, row by row from the top.
  struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // (x, y) from the top-left.
    SDL_Color At(int x, int y) const {
      const size_t i = (static_cast<size_t>(y) * width + x) * 4;
      return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
  };
  Frame ReadFrame() {
    Frame f;
    f.width = engine_->device().width();
    f.height = engine_->device().height();
    f.rgba.resize(static_cast<size_t>(f.width) * f.height * 4);
    SDL_RenderReadPixels(engine_->device().renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, f.rgba.data(), f.width * 4);
    return f;
  }

 private:
  std::shared_ptr<engine::ManualClock> clock_;
  std::unique_ptr<ScopedLogCapture> capture_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace orv::test
