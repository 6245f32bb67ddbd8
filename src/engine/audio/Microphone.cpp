// SPDX-License-Identifier: MIT
#include "engine/audio/Microphone.h"

#include <algorithm>

#include "engine/audio/Resampler.h"
#include "engine/audio/SdlCaptureSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace orv::engine {

namespace {
// Keeps one recording in a function-local static that the Microphone methods share. Start ends a
// running recording, opens the source, builds the clip and resampler and hooks Update into the
// engine's frames. Update then carries samples from the source through the resampler into the
// clip, until the clip is full or End is called. `source` is what the next Start opens, while
// `active` is what the current recording reads and closes.
struct Recording {
  std::shared_ptr<CaptureSource> source;  // the one set, or SDL's
  std::shared_ptr<CaptureSource> active;  // the one recording now
  std::shared_ptr<AudioClip> clip;
  std::unique_ptr<Resampler> resampler;
  std::string device;
  bool loop = false;
  bool recording = false;
  int64_t position = 0;
  int rate = 0;
  int hook = 0;
  std::vector<float> in, out;
};
Recording& R() {
  static Recording r;
  return r;
}
CaptureSource& Source() {
  Recording& r = R();
  if (!r.source) r.source = std::make_shared<SdlCaptureSource>();
  return *r.source;
}
}  // namespace

std::vector<std::string> Microphone::devices() { return Source().Devices(); }

std::shared_ptr<AudioClip> Microphone::Start(const std::string& deviceName, bool loop, int lengthSec, int frequency) {
  // Must come before Open: it drains and closes the running recording, which may use the very
  // source that is about to be opened again.
  End(R().device);
  Recording& r = R();
  int rate = 0;
  // Called for its side effect: it creates the SDL source when none is set, so r.source is not
  // null below.
  Source();
  if (!r.source->Open(deviceName, rate)) {
    Log::Warning("Microphone: cannot record from \"" + deviceName + "\"");
    return nullptr;
  }
  frequency = std::clamp(frequency, 1000, 48000);
  r.active = r.source;
  r.clip = AudioClip::Create("Microphone", static_cast<int64_t>(std::clamp(lengthSec, 1, 3600)) * frequency, 1, frequency);
  r.resampler = std::make_unique<Resampler>(rate, frequency);
  r.device = deviceName;
  r.loop = loop;
  r.recording = true;
  r.position = 0;
  r.rate = rate;
  // The hook outlives a recording, so it is added only when the current engine lacks it. With no
  // engine, Update has to be called by hand.
  if (Engine::Exists() && !Engine::Get().HasFrameHook(r.hook)) r.hook = Engine::Get().AddFrameHook(&Microphone::Update);
  return r.clip;
}

void Microphone::Update() {
  Recording& r = R();
  if (!r.recording || !r.active) return;
  r.in.clear();
  r.out.clear();
  r.active->Read(r.in);
  if (r.in.empty()) return;
  r.resampler->Process(r.in, r.out);
  const int64_t len = r.clip->samples();
  size_t take = r.out.size();
  // Cuts what would run past the end: at position 79900 of 80000, 300 new frames give only 100.
  if (!r.loop) take = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(take), len - r.position));
  r.clip->SetData(std::span<const float>(r.out.data(), take), r.position);
  r.position += static_cast<int64_t>(take);
  if (r.loop) {
    // From 79900, 300 frames lead to 80200, which wraps to 200.
    r.position %= len;
  } else if (r.position >= len) {
    r.recording = false;  // full: the recording ends by itself
    r.active->Close();
  }
}

void Microphone::End(const std::string& /*deviceName*/) {
  Recording& r = R();
  if (!r.recording) return;
  // Has to run while `recording` is still true, or Update would return at once. It may fill the
  // clip and close the source itself, so Close can be called twice.
  Update();  // what was captured up to now still goes into the clip
  r.recording = false;
  if (r.active) r.active->Close();
}

bool Microphone::IsRecording(const std::string& /*deviceName*/) { return R().recording; }
// Keeps its value after a recording ends, so a full clip of 80000 frames still reports 80000.
int Microphone::GetPosition(const std::string& /*deviceName*/) { return static_cast<int>(R().position); }

void Microphone::GetDeviceCaps(const std::string& /*deviceName*/, int& minFreq, int& maxFreq) {
  // Any rate: what the device captures is converted.
  minFreq = 1000;
  maxFreq = 48000;
}

int Microphone::deviceRate() { return R().recording ? R().rate : 0; }

void Microphone::SetCaptureSource(std::shared_ptr<CaptureSource> source) {
  End(R().device);
  R().source = std::move(source);
}

// The frame hook stays registered; Update does nothing while `recording` is false.
void Microphone::Reset() {
  End(R().device);
  Recording& r = R();
  r.source.reset();
  r.active.reset();
  r.clip.reset();
  r.position = 0;
}

}  // namespace orv::engine
