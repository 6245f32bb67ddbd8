// SPDX-License-Identifier: MIT
// Work time of the frames of a paced run (the time RunFrame takes, without
// the wait for the next frame), kept as a histogram of 0.1 ms bins so that a
// run of any length costs the same few kilobytes. Engine::Run fills it; the
// client logs its summary when the run ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::engine {

class FrameTimes {
 public:
  FrameTimes();
  void Add(double milliseconds);
  void Clear();

  int64_t count() const { return count_; }
  double mean() const { return count_ > 0 ? sum_ / static_cast<double>(count_) : 0.0; }
  double worst() const { return worst_; }
  // The time under which the given fraction (0..1) of the frames ran, to the
  // bin (0.1 ms); frames over the last bin count as the worst.
  double Percentile(double fraction) const;
  // "N frames: mean a ms, median b ms, 95th percentile c ms, worst d ms".
  std::string Summary() const;

 private:
  static constexpr double kBinMs = 0.1;
  static constexpr int kBins = 20000;  // up to 2 s per frame
  std::vector<uint32_t> bins_;
  int64_t count_ = 0;
  double sum_ = 0.0;
  double worst_ = 0.0;
};

}  // namespace orv::engine
