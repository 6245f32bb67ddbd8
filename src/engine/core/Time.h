// SPDX-License-Identifier: MIT
// Time values as the client reads them. The frame loop (Engine) advances game
// time; everything reads the installed Clock. Main thread only, except
// realtimeSinceStartup, TickCount and Now, which only read the clock.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Clock.h"

namespace orv::engine {

class Time {
 public:
  // [Unit: seconds] Game time at the start of this frame (scaled by timeScale).
  static double time();
  // [Unit: seconds] Duration of the last frame in game time, capped at maximumDeltaTime.
  static double deltaTime();
  static double unscaledDeltaTime();
  // [Unit: seconds] Fixed step length: 0.02.
  static double fixedDeltaTime();
  // [Unit: seconds] Game time of the current (or last) fixed step.
  static double fixedTime();
  // [Unit: seconds] Real time since start-up, read from the clock now.
  static double realtimeSinceStartup();
  static double timeScale();
  static void setTimeScale(double scale);
  static double maximumDeltaTime();
  static int frameCount();
  static bool inFixedTimeStep();

  // Milliseconds since start-up as a signed 32-bit counter that wraps.
  static int32_t TickCount();
  // The local date-time now.
  static DateTime Now();

  static Clock& clock();
  // Installs a clock (nullptr restores a steady clock). Resets game time.
  static void SetClock(std::shared_ptr<Clock> clock);

  // Driven by the engine's frame loop.
  struct FrameState {
    double time = 0, deltaTime = 0, unscaledDeltaTime = 0, fixedTime = 0, timeScale = 1;
    double lastRealtime = 0;
    int frameCount = 0;
    bool inFixedStep = false;
  };
  static FrameState& frame();
};

}  // namespace orv::engine
