// SPDX-License-Identifier: MIT
#include "engine/audio/Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace orv::engine {

namespace {
constexpr int kTaps = 32;  // on each side of the centre
// Larger tables (rates with a tiny common divisor) are not kept: the filter
// is then computed for every output sample.
constexpr int64_t kMaxTableWeights = int64_t{1} << 21;
}  // namespace

Resampler::Resampler(int fromRate, int toRate)
    : from_(std::clamp(fromRate, 1000, 384000)),
      to_(std::clamp(toRate, 1000, 384000)),
      cutoff_(std::min(1.0, static_cast<double>(to_) / from_) * 0.95) {
  // Output sample n sits at input time n * from / to: its fraction takes one
  // of to / gcd values (the phases), each with its own set of weights.
  const int g = std::gcd(from_, to_);
  fromStep_ = from_ / g;
  phases_ = to_ / g;
  const double reach = kTaps / cutoff_;
  const int64_t span = static_cast<int64_t>(std::floor(reach)) * 2 + 3;
  if (static_cast<int64_t>(phases_) * span > kMaxTableWeights) return;
  table_.reserve(static_cast<size_t>(phases_));
  for (int p = 0; p < phases_; ++p) {
    const double frac = static_cast<double>(p) / phases_;
    Phase ph;
    ph.first = static_cast<int>(std::ceil(frac - reach));
    const int last = static_cast<int>(std::floor(frac + reach));
    for (int k = ph.first; k <= last; ++k) ph.weights.push_back(static_cast<float>(Weight(k - frac)));
    table_.push_back(std::move(ph));
  }
}

// The windowed sinc at distance d (input samples) from the output's time.
double Resampler::Weight(double d) const {
  const double x = d * cutoff_;
  const double sinc = std::abs(x) < 1e-9 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
  const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * x / kTaps) + 0.08 * std::cos(2 * std::numbers::pi * x / kTaps);
  return sinc * w * cutoff_;
}

double Resampler::Time() const {
  return static_cast<double>(whole_) + static_cast<double>(phase_) / phases_;
}

float Resampler::Next() {
  // The filter is stretched by 1/cutoff when going down, so it spans more
  // input samples; input before the start and past the end is silence.
  double sum = 0;
  auto tap = [&](int64_t i, double w) {
    if (i >= historyStart_ && i < inputCount_) sum += history_[static_cast<size_t>(i - historyStart_)] * w;
  };
  if (!table_.empty()) {
    const Phase& ph = table_[static_cast<size_t>(phase_)];
    const int64_t i0 = whole_ + ph.first;
    const size_t n = ph.weights.size();
    if (i0 >= historyStart_ && i0 + static_cast<int64_t>(n) <= inputCount_) {
      const float* h = history_.data() + (i0 - historyStart_);
      for (size_t k = 0; k < n; ++k) sum += static_cast<double>(h[k]) * ph.weights[k];
    } else {
      for (size_t k = 0; k < n; ++k) tap(i0 + static_cast<int64_t>(k), ph.weights[k]);
    }
  } else {
    const double t = Time(), reach = kTaps / cutoff_;
    for (int64_t i = static_cast<int64_t>(std::ceil(t - reach)); i <= static_cast<int64_t>(std::floor(t + reach)); ++i)
      tap(i, Weight(static_cast<double>(i) - t));
  }
  // The next output's time: from / to input samples on, kept exact.
  phase_ += fromStep_;
  whole_ += phase_ / phases_;
  phase_ %= phases_;
  return static_cast<float>(sum);
}

void Resampler::Process(std::span<const float> in, std::vector<float>& out) {
  history_.insert(history_.end(), in.begin(), in.end());
  inputCount_ += static_cast<int64_t>(in.size());
  const double reach = kTaps / cutoff_;
  // An output sample is made once every input sample it needs has come.
  while (Time() + reach < static_cast<double>(inputCount_)) out.push_back(Next());
  // Forget what no later output sample reaches.
  const int64_t keepFrom = static_cast<int64_t>(std::floor(Time() - reach)) - 1;
  if (keepFrom > historyStart_) {
    const int64_t drop = std::min<int64_t>(keepFrom - historyStart_, static_cast<int64_t>(history_.size()));
    history_.erase(history_.begin(), history_.begin() + drop);
    historyStart_ += drop;
  }
}

void Resampler::Flush(std::vector<float>& out) {
  while (Time() < static_cast<double>(inputCount_)) out.push_back(Next());
}

}  // namespace orv::engine
