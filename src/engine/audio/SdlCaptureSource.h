// SPDX-License-Identifier: MIT
// Capture through SDL's capture devices. The device is opened at the rate it
// prefers (SDL may change the 48000 asked for), mono float, queued: Read
// takes what SDL has queued since the last call.
#pragma once

#include <cstdint>

#include "engine/audio/CaptureSource.h"

namespace orv::engine {

class SdlCaptureSource final : public CaptureSource {
 public:
  ~SdlCaptureSource() override;
  std::vector<std::string> Devices() override;
  bool Open(const std::string& device, int& rate) override;
  void Close() override;
  void Read(std::vector<float>& out) override;

 private:
  uint32_t device_ = 0;
};

}  // namespace orv::engine
