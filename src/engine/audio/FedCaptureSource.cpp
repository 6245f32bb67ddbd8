// SPDX-License-Identifier: MIT
#include "engine/audio/FedCaptureSource.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/Resampler.h"

namespace orv::engine {

// Fed samples wait in one mutex-guarded queue until a read empties it, so a reader gets them in
// one batch and in the order they were fed. Feeding does not depend on being open: samples queued
// earlier stay for the first read after opening.
FedCaptureSource::FedCaptureSource(int rate, std::string name) : rate_(rate), name_(std::move(name)) {}

void FedCaptureSource::Feed(std::span<const float> samples) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.insert(queue_.end(), samples.begin(), samples.end());
}

bool FedCaptureSource::FeedClip(const std::vector<uint8_t>& bytes) {
  PcmBuffer pcm;
  std::string error;
  if (!AudioMixer::Decode(bytes, pcm, error)) return false;
  std::vector<float> mono(static_cast<size_t>(pcm.frames()));
  for (size_t f = 0; f < mono.size(); ++f) {
    // Samples are interleaved by channel: with 2 channels, frame 3 is the mean of samples 6 and 7.
    float s = 0;
    for (int c = 0; c < pcm.channels; ++c) s += pcm.samples[f * pcm.channels + c];
    mono[f] = s / pcm.channels;
  }
  if (pcm.frequency != rate_) {
    Resampler r(pcm.frequency, rate_);
    std::vector<float> out;
    r.Process(mono, out);
    // Process holds back the outputs that still wait for later input; without this the clip would
    // lose its end.
    r.Flush(out);
    mono.swap(out);
  }
  Feed(mono);
  return true;
}

size_t FedCaptureSource::pending() {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

bool FedCaptureSource::Open(const std::string& device, int& rate) {
  if (!device.empty() && device != name_) return false;
  open_ = true;
  rate = rate_;
  return true;
}

void FedCaptureSource::Read(std::vector<float>& out) {
  if (!open_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  out.insert(out.end(), queue_.begin(), queue_.end());
  queue_.clear();
}

}  // namespace orv::engine
