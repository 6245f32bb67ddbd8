// SPDX-License-Identifier: MIT
// Recording from a capture device into a clip.
//
//   auto clip = Microphone::Start("", false, 10, 8000);  // 10 s, mono, 8 kHz
//   ... frames pass ...
//   int n = Microphone::GetPosition("");                 // frames recorded
//   Microphone::End("");
//
// The device captures at its own real rate; what it hears is converted to
// the clip's frequency (Resampler) and written from frame 0 on. A looping
// recording wraps around at the clip's end; any other stops when the clip is
// full. Captured samples are moved into the clip once per frame (an engine
// frame hook), so the clip changes only on the main thread.
//
// The source of samples is SDL's capture devices unless a test or tool sets
// another (FedCaptureSource). One recording at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/audio/CaptureSource.h"

namespace orv::engine {

class Microphone {
 public:
  static std::vector<std::string> devices();
  // [in] deviceName: "" for the default. [in] lengthSec: clip length
  // [Limit: 1..3600]. [in] frequency: clip rate [Limit: 1000..48000].
  // nullptr (and a warning) when the device cannot be opened.
  static std::shared_ptr<AudioClip> Start(const std::string& deviceName, bool loop, int lengthSec, int frequency);
  static void End(const std::string& deviceName);
  static bool IsRecording(const std::string& deviceName);
  // [Unit: clip frames] Where the next captured frame goes.
  static int GetPosition(const std::string& deviceName);
  static void GetDeviceCaps(const std::string& deviceName, int& minFreq, int& maxFreq);
  // The real rate of the device recording now (0 when none).
  static int deviceRate();

  // nullptr restores the SDL capture devices.
  static void SetCaptureSource(std::shared_ptr<CaptureSource> source);
  // Moves captured samples into the clip (the frame hook calls this).
  static void Update();
  // Stops a recording and forgets the source (tests reset this).
  static void Reset();
};

}  // namespace orv::engine
