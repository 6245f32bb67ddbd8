// SPDX-License-Identifier: MIT
// A microphone that hears what it is fed: tests and the headless demo give
// it samples (a spoken WAV, a tone) at some rate, and the microphone takes
// them as if a device had captured them. Thread-safe: Feed may run on any
// thread.
#pragma once

#include <mutex>
#include <span>
#include <string>

#include "engine/audio/CaptureSource.h"

namespace orv::engine {

class FedCaptureSource final : public CaptureSource {
 public:
  // [in] rate: the rate the fed samples are at (the "device's" real rate).
  explicit FedCaptureSource(int rate, std::string name = "Fed microphone");

  void Feed(std::span<const float> samples);
  // Decodes WAV or OGG bytes (channels mixed down to mono, converted to the
  // source's rate) and feeds them; false when they do not decode.
  bool FeedClip(const std::vector<uint8_t>& bytes);
  size_t pending();

  std::vector<std::string> Devices() override { return {name_}; }
  bool Open(const std::string& device, int& rate) override;
  void Close() override { open_ = false; }
  void Read(std::vector<float>& out) override;
  int rate() const { return rate_; }

 private:
  std::mutex mutex_;
  std::vector<float> queue_;
  int rate_;
  std::string name_;
  bool open_ = false;
};

}  // namespace orv::engine
