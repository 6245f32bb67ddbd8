// SPDX-License-Identifier: MIT
#include "engine/audio/Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv::engine {

namespace {
constexpr int kTaps = 32;  // on each side of the centre
}

Resampler::Resampler(int fromRate, int toRate)
    : from_(std::clamp(fromRate, 1000, 384000)),
      to_(std::clamp(toRate, 1000, 384000)),
      step_(static_cast<double>(from_) / to_),
      cutoff_(std::min(1.0, static_cast<double>(to_) / from_) * 0.95) {}

float Resampler::At(double t) const {
  // The filter is stretched by 1/cutoff when going down, so it spans more
  // input samples; its reach in input samples is kTaps / cutoff.
  const double reach = kTaps / cutoff_;
  const int64_t lo = static_cast<int64_t>(std::ceil(t - reach));
  const int64_t hi = static_cast<int64_t>(std::floor(t + reach));
  double sum = 0;
  for (int64_t i = lo; i <= hi; ++i) {
    if (i < historyStart_ || i >= inputCount_) continue;  // silence before the start and past the end
    const double x = (static_cast<double>(i) - t) * cutoff_;
    const double sinc = std::abs(x) < 1e-9 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * x / kTaps) + 0.08 * std::cos(2 * std::numbers::pi * x / kTaps);
    sum += history_[static_cast<size_t>(i - historyStart_)] * sinc * w * cutoff_;
  }
  return static_cast<float>(sum);
}

void Resampler::Process(std::span<const float> in, std::vector<float>& out) {
  history_.insert(history_.end(), in.begin(), in.end());
  inputCount_ += static_cast<int64_t>(in.size());
  const double reach = kTaps / cutoff_;
  // An output sample is made once every input sample it needs has come.
  while (next_ + reach < static_cast<double>(inputCount_)) {
    out.push_back(At(next_));
    next_ += step_;
  }
  // Forget what no later output sample reaches.
  const int64_t keepFrom = static_cast<int64_t>(std::floor(next_ - reach)) - 1;
  if (keepFrom > historyStart_) {
    const int64_t drop = std::min<int64_t>(keepFrom - historyStart_, static_cast<int64_t>(history_.size()));
    history_.erase(history_.begin(), history_.begin() + drop);
    historyStart_ += drop;
  }
}

void Resampler::Flush(std::vector<float>& out) {
  while (next_ < static_cast<double>(inputCount_)) {
    out.push_back(At(next_));
    next_ += step_;
  }
}

}  // namespace orv::engine
