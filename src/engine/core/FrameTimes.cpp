// SPDX-License-Identifier: MIT
#include "engine/core/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orv::engine {

// Turns frame durations into running totals and a fixed histogram, from which percentiles are read
// without keeping single frames.
FrameTimes::FrameTimes() : bins_(kBins, 0) {}

void FrameTimes::Add(double milliseconds) {
  if (!(milliseconds >= 0.0)) milliseconds = 0.0;  // also NaN
  const double bin = std::floor(milliseconds / kBinMs);
  // Clamped while still a double, so a huge or infinite time lands in the last bin instead of
  // overflowing the cast.
  ++bins_[static_cast<size_t>(std::min(bin, static_cast<double>(kBins - 1)))];
  ++count_;
  sum_ += milliseconds;
  worst_ = std::max(worst_, milliseconds);
}

void FrameTimes::Clear() {
  std::fill(bins_.begin(), bins_.end(), 0u);
  count_ = 0;
  sum_ = 0.0;
  worst_ = 0.0;
}

double FrameTimes::Percentile(double fraction) const {
  if (count_ == 0) return 0.0;
  fraction = std::clamp(fraction, 0.0, 1.0);
  const auto wanted = static_cast<int64_t>(std::ceil(fraction * static_cast<double>(count_)));
  int64_t seen = 0;
  for (int i = 0; i < kBins - 1; ++i) {
    seen += bins_[static_cast<size_t>(i)];
    // The bin's upper edge, capped at the worst time: a single 2.53 ms frame sits in bin 25, whose
    // edge is 2.6, so 2.53 is returned. At least one frame is wanted, so fraction 0 skips empty
    // leading bins.
    if (seen >= std::max<int64_t>(wanted, 1)) return std::min((i + 1) * kBinMs, worst_);
  }
  return worst_;
}

std::string FrameTimes::Summary() const {
  char text[160];
  std::snprintf(text, sizeof text, "%lld frames: mean %.2f ms, median %.1f ms, 95th percentile %.1f ms, worst %.1f ms",
                static_cast<long long>(count_), mean(), Percentile(0.5), Percentile(0.95), worst_);
  return text;
}

}  // namespace orv::engine
