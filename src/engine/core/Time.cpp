// SPDX-License-Identifier: MIT
#include "engine/core/Time.h"

#include <cmath>

namespace orv::engine {

namespace {
std::shared_ptr<Clock>& ClockSlot() {
  // Built on first use, so a clock is in place even if SetClock has not been called.
  static std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
  return clock;
}
}  // namespace

Time::FrameState& Time::frame() {
  static FrameState state;
  return state;
}

double Time::time() { return frame().time; }
double Time::deltaTime() { return frame().deltaTime; }
double Time::unscaledDeltaTime() { return frame().unscaledDeltaTime; }
double Time::fixedDeltaTime() { return 0.02; }
double Time::fixedTime() { return frame().fixedTime; }
double Time::realtimeSinceStartup() { return clock().RealtimeSinceStartup(); }
double Time::timeScale() { return frame().timeScale; }
// Negative scales become 0.
void Time::setTimeScale(double scale) { frame().timeScale = scale < 0 ? 0 : scale; }
double Time::maximumDeltaTime() { return 1.0 / 3.0; }
int Time::frameCount() { return frame().frameCount; }
bool Time::inFixedTimeStep() { return frame().inFixedStep; }

int32_t Time::TickCount() {
  // Goes through 64 bits because the count can outgrow 32. For example, 2147484 seconds is
  // 2147484000 ms, whose low 32 bits read as signed give -2147483296.
  const auto ms = static_cast<int64_t>(std::floor(realtimeSinceStartup() * 1000.0));
  return static_cast<int32_t>(static_cast<uint32_t>(ms & 0xFFFFFFFF));
}

DateTime Time::Now() { return DateTime::FromLocal(clock().WallClock()); }

Clock& Time::clock() { return *ClockSlot(); }

void Time::SetClock(std::shared_ptr<Clock> clock) {
  ClockSlot() = clock ? std::move(clock) : std::make_shared<SteadyClock>();
  // Also puts timeScale back to 1 and frameCount to 0.
  frame() = FrameState{};
  // Has to follow the reset, which would set lastRealtime back to 0, and has to read the new
  // clock, since readings of two clocks need not be comparable.
  frame().lastRealtime = ClockSlot()->RealtimeSinceStartup();
}

}  // namespace orv::engine
