// SPDX-License-Identifier: MIT
// Where the microphone's samples come from: an SDL capture device
// (SdlCaptureSource), or samples fed by a test or a tool (FedCaptureSource).
// Samples are mono floats at the source's own rate.
#pragma once

#include <string>
#include <vector>

namespace orv::engine {

class CaptureSource {
 public:
  virtual ~CaptureSource() = default;
  // The device names this source offers.
  virtual std::vector<std::string> Devices() = 0;
  // Starts capturing from `device` ("" for the default). False when it
  // cannot; `rate` is the device's real sample rate on success.
  virtual bool Open(const std::string& device, int& rate) = 0;
  virtual void Close() = 0;
  // Appends what has been captured since the last call.
  virtual void Read(std::vector<float>& out) = 0;
};

}  // namespace orv::engine
