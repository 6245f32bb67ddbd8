// SPDX-License-Identifier: MIT
// One injectable clock behind every time the client reads.
//
// The clock gives real time since start-up and the wall-clock instant. Game
// time, the frame delta and the frame counter are kept by the engine's frame
// loop (Time.h) from the clock's real time, so a test that installs a
// ManualClock and steps frames by hand gets fully deterministic timing.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace orv::engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // [Unit: seconds] Monotonic real time since the clock was created.
  virtual double RealtimeSinceStartup() const = 0;
  // The current wall-clock instant (UTC).
  virtual std::chrono::system_clock::time_point WallClock() const = 0;
};

// The application's clock: std::chrono::steady_clock and the system clock.
class SteadyClock final : public Clock {
 public:
  SteadyClock();
  double RealtimeSinceStartup() const override;
  std::chrono::system_clock::time_point WallClock() const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

// A clock that moves only when told to. Advance moves real time and the wall
// clock together.
class ManualClock final : public Clock {
 public:
  // Starts at real time 0 and at the given wall-clock instant
  // (default: 2026-01-01 00:00:00 UTC, so tests never depend on today).
  explicit ManualClock(std::chrono::system_clock::time_point wallStart = DefaultWallStart());
  double RealtimeSinceStartup() const override { return real_; }
  std::chrono::system_clock::time_point WallClock() const override;

  // [in] seconds: >= 0.
  void Advance(double seconds);
  void SetWallClock(std::chrono::system_clock::time_point t);

  static std::chrono::system_clock::time_point DefaultWallStart();

 private:
  double real_ = 0.0;
  std::chrono::system_clock::time_point wallStart_;
  double wallOffset_ = 0.0;
};

// A local calendar date-time (the process's time zone).
struct DateTime {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;

  static DateTime FromLocal(std::chrono::system_clock::time_point t);
  static DateTime FromUtc(std::chrono::system_clock::time_point t);
  // OLE Automation date: days since 1899-12-30 00:00, the fraction being the time of day.
  double ToOADate() const;
  // The inverse, to the millisecond. Outside the range an OLE Automation date
  // can hold (years 100 to 9999), NaN included, the zero date-time.
  static DateTime FromOADate(double oaDate);
  // "yyyy-MM-dd HH:mm:ss"
  std::string ToString() const;
};

// Measures real time on the installed clock (Time::clock()).
class Stopwatch {
 public:
  void Start();
  void Stop();
  void Reset();
  void Restart();
  bool IsRunning() const { return running_; }
  // [Unit: seconds]
  double Elapsed() const;
  int64_t ElapsedMilliseconds() const;

 private:
  bool running_ = false;
  double startedAt_ = 0.0;
  double accumulated_ = 0.0;
};

}  // namespace orv::engine
