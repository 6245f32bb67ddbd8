// SPDX-License-Identifier: MIT
// The test harness: an engine on a manual clock stepped frame by frame, a
// temporary persistent/streaming/cache folder set, and a capturing log.
//
//   class MyTest : public orv::test::EngineTest {};
//   TEST_F(MyTest, Something) {
//     auto* go = orv::engine::GameObject::Create("x");
//     runFrames(3);
//     EXPECT_TRUE(log().Contains(LogLevel::Warning, "..."));
//   }
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/RenderDevice.h"
#include "support/TestFiles.h"

namespace orv::test {

// A fresh folder below the system temp folder, removed with the object.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "orv-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

 private:
  std::filesystem::path path_;
};

// persistent/, streaming/, cache/ and data/ below one temporary folder,
// installed as the application's folders.
class TempFolders {
 public:
  TempFolders();
  std::filesystem::path persistent() const { return root_.path() / "persistent"; }
  std::filesystem::path streaming() const { return root_.path() / "streaming"; }
  std::filesystem::path cache() const { return root_.path() / "cache"; }
  std::filesystem::path data() const { return root_.path() / "data"; }
  const std::filesystem::path& root() const { return root_.path(); }

 private:
  TempDir root_;
};

// Adds itself as a log sink for its lifetime.
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  engine::CapturingLogSink& sink() { return *sink_; }

 private:
  std::shared_ptr<engine::CapturingLogSink> sink_;
};

// Engine with a manual clock and a null render device; each frame advances the
// clock by frameSeconds (1/30 s by default).
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The device the engine draws on; nullptr (the default) gives the null
  // device. Drawing tests return engine::SdlRenderDevice::CreateHeadless(w, h).
  virtual std::unique_ptr<engine::RenderDevice> MakeDevice() { return nullptr; }

  engine::Engine& engine() { return *engine_; }
  engine::ManualClock& clock() { return *clock_; }
  engine::CapturingLogSink& log() { return capture_->sink(); }
  TempFolders& folders() { return *folders_; }

  // Advances the clock by frameSeconds and runs one frame, n times.
  void runFrames(int n = 1);
  // Runs frames until pred() is true; false when maxFrames went by first.
  bool runUntil(const std::function<bool()>& pred, int maxFrames = 1000);
  // Runs frames, letting real time pass between them too (for real transfers:
  // sockets, web requests, which move in real time on threads of their own),
  // until pred() is true; false after realSeconds. Each frame waits a tenth
  // of frameSeconds (at least half a millisecond), so the engine clock runs
  // at most ten times faster than real time and a transfer that needs a
  // moment is not taken for a stall; a test that wants long stretches of
  // engine time with nothing to wait for runs them with runUntil.
  bool pump(const std::function<bool()>& pred, double realSeconds = 30.0);
  void setFrameSeconds(double s) { frameSeconds_ = s; }
  double frameSeconds() const { return frameSeconds_; }

 private:
  std::shared_ptr<engine::ManualClock> clock_;
  std::unique_ptr<ScopedLogCapture> capture_;
  std::unique_ptr<TempFolders> folders_;
  std::unique_ptr<engine::Engine> engine_;
  double frameSeconds_ = 1.0 / 30.0;
};

}  // namespace orv::test
