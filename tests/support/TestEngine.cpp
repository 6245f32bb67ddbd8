// SPDX-License-Identifier: MIT
#include "support/TestEngine.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/Time.h"
#include "engine/platform/Application.h"

namespace fs = std::filesystem;

namespace orv::test {

// Builds the surroundings of an engine test and takes them down again. SetUp puts a manual clock,
// a log capture and temporary folders in place before it makes the engine, and TearDown removes
// them in reverse order. All ways of running frames end in runFrames, which moves the shared clock
// by frameSeconds_ and then runs one frame.
TempDir::TempDir(const std::string& prefix) {
  std::random_device rd;
  for (int i = 0; i < 100; ++i) {
    auto p = fs::temp_directory_path() / (prefix + "-" + std::to_string(rd()) + std::to_string(i));
    std::error_code ec;
    // create_directories returns true only when it made a folder, so a name already in use leads
    // to another try and the destructor deletes nothing that was there before.
    if (fs::create_directories(p, ec)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

TempFolders::TempFolders() {
  fs::create_directories(persistent());
  fs::create_directories(streaming());
  fs::create_directories(cache());
  fs::create_directories(data());
  engine::Application::SetPaths({persistent().string(), streaming().string(), cache().string(), data().string()});
}

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<engine::CapturingLogSink>()) {
  engine::Log::AddSink(sink_);
}

ScopedLogCapture::~ScopedLogCapture() { engine::Log::RemoveSink(sink_); }

void EngineTest::SetUp() {
  clock_ = std::make_shared<engine::ManualClock>();
  engine::Time::SetClock(clock_);
  capture_ = std::make_unique<ScopedLogCapture>();
  folders_ = std::make_unique<TempFolders>();
  engine_ = std::make_unique<engine::Engine>(MakeDevice());
}

void EngineTest::TearDown() {
  engine_.reset();
  folders_.reset();
  capture_.reset();
  engine::Time::SetClock(nullptr);
}

void EngineTest::runFrames(int n) {
  for (int i = 0; i < n; ++i) {
    clock_->Advance(frameSeconds_);
    engine_->RunFrame();
  }
}

bool EngineTest::pump(const std::function<bool()>& pred, double realSeconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    runFrames(1);
    // At 1/30 s per frame the wait is about 3.3 ms; below 5 ms per frame the half-millisecond
    // floor takes over.
    std::this_thread::sleep_for(std::max(std::chrono::duration<double>(0.0005),
                                         std::chrono::duration<double>(frameSeconds_ / 10.0)));
  }
  return true;
}

bool EngineTest::runUntil(const std::function<bool()>& pred, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) return true;
    runFrames(1);
  }
  // A last look, so that a predicate made true by the final frame still counts.
  return pred();
}

}  // namespace orv::test
