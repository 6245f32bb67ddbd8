// SPDX-License-Identifier: MIT
#include "engine/core/Clock.h"

#include <cmath>
#include <ctime>
#include <fmt/format.h>

#include "engine/core/Time.h"

namespace orv::engine {

// Supplies real and wall time from the system or from a hand-moved clock, converts instants to
// calendar fields and OLE Automation dates, and times intervals. The date conversions go through a
// day count from 1970-01-01, with DaysFromCivil and CivilFromDays as inverses of each other.
// Stopwatch reads whatever clock Time::clock() returns at each call, so its start and stop times
// only compare if that clock stays the same while it runs.
SteadyClock::SteadyClock() : start_(std::chrono::steady_clock::now()) {}

double SteadyClock::RealtimeSinceStartup() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::chrono::system_clock::time_point SteadyClock::WallClock() const {
  return std::chrono::system_clock::now();
}

ManualClock::ManualClock(std::chrono::system_clock::time_point wallStart) : wallStart_(wallStart) {}

std::chrono::system_clock::time_point ManualClock::WallClock() const {
  return wallStart_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                          std::chrono::duration<double>(wallOffset_));
}

void ManualClock::Advance(double seconds) {
  // Negative steps count as zero, so real time cannot run backwards.
  if (seconds < 0) seconds = 0;
  real_ += seconds;
  wallOffset_ += seconds;
}

// Moves only the wall clock; real time, and any stopwatch on it, is unaffected.
void ManualClock::SetWallClock(std::chrono::system_clock::time_point t) {
  wallStart_ = t;
  wallOffset_ = 0.0;
}

std::chrono::system_clock::time_point ManualClock::DefaultWallStart() {
  return std::chrono::system_clock::time_point(std::chrono::seconds(1767225600));  // 2026-01-01
}

namespace {
DateTime FromTm(const std::tm& tm, std::chrono::system_clock::time_point t) {
  DateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
  d.millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
  return d;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last.
  y -= m <= 2;
  // Rounds down for negative years too: -1 gives era -1, not 0. An era is 400 years, or 146097
  // days.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Months run from March = 0; (153 * month + 2) / 5 gives the days before each, such as 31 for
  // April. The unsigned sum with -3 wraps back to the right value.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count from 0000-03-01 to 1970-01-01.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. The era's last day, 146096, becomes 145999 and
  // so gives year 399 rather than 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverts the month formula: day 31 gives (155 + 2) / 153 = 1, April, and the next line makes it
  // the 1st.
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

}  // namespace

DateTime DateTime::FromLocal(std::chrono::system_clock::time_point t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return FromTm(tm, t);
}

DateTime DateTime::FromUtc(std::chrono::system_clock::time_point t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  return FromTm(tm, t);
}

double DateTime::ToOADate() const {
  // 1899-12-30 is day 0; 1970-01-01 is day 25569.
  const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + 25569;
  // 06:00 is 0.25, so 1899-12-29 06:00, day -1, becomes -1.25 and not -0.75.
  const double frac = (hour * 3600.0 + minute * 60.0 + second + millisecond / 1000.0) / 86400.0;
  // Dates before day 0 keep the time of day as a positive fraction of a negative day.
  return days >= 0 ? days + frac : days - frac;
}

DateTime DateTime::FromOADate(double oaDate) {
  // The range an OLE Automation date can hold (years 100 to 9999); anything
  // else, NaN included, reads as the zero date-time.
  if (!(oaDate > -657435.0 && oaDate < 2958466.0)) return DateTime{};
  constexpr int64_t kMsPerDay = 86400000;
  // The cast truncates towards zero, so the half added for rounding takes the date's sign.
  int64_t ms = static_cast<int64_t>(oaDate * kMsPerDay + (oaDate >= 0 ? 0.5 : -0.5));
  // Negative dates count days backwards but the time of day forwards.
  if (ms < 0) ms -= (ms % kMsPerDay) * 2;
  int64_t days = ms / kMsPerDay;
  int64_t rest = ms % kMsPerDay;
  // For -1.25, the -108000000 ms were turned into -64800000 above: day 0 with a negative rest.
  // Borrowing a day gives day -1 and 21600000 ms, which is 06:00.
  if (rest < 0) {
    rest += kMsPerDay;
    --days;
  }
  DateTime t;
  CivilFromDays(DaysFromCivil(1899, 12, 30) + days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600000);
  t.minute = static_cast<int>(rest / 60000 % 60);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.millisecond = static_cast<int>(rest % 1000);
  return t;
}

std::string DateTime::ToString() const {
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month, day, hour, minute, second);
}

void Stopwatch::Start() {
  // A second Start must not move startedAt_, or the time run so far would be lost.
  if (running_) return;
  running_ = true;
  startedAt_ = Time::clock().RealtimeSinceStartup();
}

void Stopwatch::Stop() {
  if (!running_) return;
  accumulated_ += Time::clock().RealtimeSinceStartup() - startedAt_;
  running_ = false;
}

void Stopwatch::Reset() {
  running_ = false;
  accumulated_ = 0.0;
}

void Stopwatch::Restart() {
  // Needed because Start ignores a running stopwatch and keeps the time accumulated by a stopped
  // one.
  Reset();
  Start();
}

double Stopwatch::Elapsed() const {
  return accumulated_ + (running_ ? Time::clock().RealtimeSinceStartup() - startedAt_ : 0.0);
}

int64_t Stopwatch::ElapsedMilliseconds() const {
  // Rounds down: 1.9996 s reads as 1999 ms.
  return static_cast<int64_t>(std::floor(Elapsed() * 1000.0));
}

}  // namespace orv::engine
