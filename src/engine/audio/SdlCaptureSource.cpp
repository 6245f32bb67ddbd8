// SPDX-License-Identifier: MIT
#include "engine/audio/SdlCaptureSource.h"

#include <SDL.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace orv::engine {

// Wraps one SDL capture device whose id is 0 while closed. Listing and opening both need the mixer
// to open first, and give no names or false when it cannot. Once open, SDL queues the samples
// itself and Read empties that queue.
SdlCaptureSource::~SdlCaptureSource() { Close(); }

std::vector<std::string> SdlCaptureSource::Devices() {
  std::vector<std::string> names;
  if (!AudioMixer::Get().Open()) return names;
  const int n = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < n; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
  return names;
}

bool SdlCaptureSource::Open(const std::string& device, int& rate) {
  // Reopening would otherwise lose the id of the open device and leave it open.
  Close();
  if (!AudioMixer::Get().Open()) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = nullptr;  // queued: SDL_DequeueAudio
  // Only the frequency may differ from the request; SDL converts format and channels, so Read can
  // rely on mono floats.
  device_ = SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 1, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    Log::Warning(std::string("Microphone: cannot open the capture device: ") + SDL_GetError());
    return false;
  }
  rate = have.freq;
  // SDL opens devices paused; nothing is captured before this.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlCaptureSource::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlCaptureSource::Read(std::vector<float>& out) {
  if (device_ == 0) return;
  float buf[1024];
  for (;;) {
    // The result is in bytes: 2048 means 512 samples.
    const uint32_t got = SDL_DequeueAudio(device_, buf, sizeof(buf));
    if (got == 0) break;
    out.insert(out.end(), buf, buf + got / sizeof(float));
  }
}

}  // namespace orv::engine
