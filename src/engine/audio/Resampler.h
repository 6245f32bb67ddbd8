// SPDX-License-Identifier: MIT
// Streaming sample-rate conversion of mono float samples: a windowed-sinc
// filter (Blackman window, 32 taps a side) whose cut-off sits below the lower
// of the two Nyquist frequencies, so going down from a microphone's 44.1 or
// 48 kHz to the voice format's 8 kHz does not fold high frequencies back
// into speech. Input may come in pieces of any size; the output is the same
// as for the whole signal at once (less the filter's latency at the end,
// which Flush gives out).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orv::engine {

class Resampler {
 public:
  // [Limit: rates 1000..384000 Hz]
  Resampler(int fromRate, int toRate);

  // Appends the converted samples of `in` to `out`.
  void Process(std::span<const float> in, std::vector<float>& out);
  // Pads the end with silence so the last input samples come out too.
  void Flush(std::vector<float>& out);

  int fromRate() const { return from_; }
  int toRate() const { return to_; }

 private:
  float Next();              // the next output sample (its input is in history_)
  double Time() const;       // input time of the next output sample (samples)
  double Weight(double d) const;
  int from_, to_;
  double cutoff_;    // fraction of the input Nyquist frequency
  std::vector<float> history_;  // input samples still needed by the filter
  int64_t historyStart_ = 0;    // input index of history_[0]
  int64_t inputCount_ = 0;      // input samples seen
  // The next output's input time: whole_ + phase_ / phases_, stepping by
  // fromStep_ / phases_ (from / to in lowest terms).
  int64_t whole_ = 0;
  int phase_ = 0, phases_ = 1, fromStep_ = 1;
  // The filter's weights per phase: for input samples whole_ + first, ...
  struct Phase {
    int first = 0;
    std::vector<float> weights;
  };
  std::vector<Phase> table_;  // empty: computed per output sample
};

}  // namespace orv::engine
