// SPDX-License-Identifier: MIT
// The mixer: one SDL audio device (opened through SDL2_mixer, which also
// decodes OGG and WAV for us), and our own mixing of every playing voice into
// it, so that pitch, play position and delayed starts are ours to control.
//
// The device is opened on first use at 48000 Hz, stereo, 32-bit float. With
// sound hardware off (the default, for tests, CI and headless runs) SDL's
// "dummy" driver is used: the device runs in real time and goes nowhere. The
// windowed client switches the hardware on before the first use.
//
// Threads: the device's callback runs on SDL's audio thread and calls
// Render under the mixer's lock; every other call is main-thread work that
// takes the same lock briefly. Voices carry only plain values and a shared
// sample buffer, so the audio thread never touches an engine object.
//
// For deterministic tests, SetManualRender(true) makes the device play
// silence without moving any voice; the test then calls Render itself. With
// an output capture set, everything Render mixes is also kept and written as
// a 16-bit WAV file when the capture ends ("playback to a file").
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"

namespace orv::engine {

// One playing sound, as the mixer sees it. Written under the mixer's lock.
struct AudioVoice {
  std::shared_ptr<const PcmBuffer> pcm;
  double position = 0;      // [Unit: clip frames] read position
  float volume = 1;         // 0..1
  float pitch = 1;          // playback speed factor, > 0
  bool loop = false;
  bool mute = false;
  bool playing = false;     // started (also while delayed)
  bool paused = false;
  int64_t delayFrames = 0;  // [Unit: output frames] silence before it starts
};

class AudioMixer {
 public:
  static constexpr int kFrequency = 48000;
  static constexpr int kChannels = 2;

  static AudioMixer& Get();
  // Before the first use: whether to play on the sound hardware (else the
  // dummy driver). SDL_AUDIODRIVER in the environment still wins when set.
  static void SetUseSoundHardware(bool use);

  // Opens the device when it is not open. False (logged once) when no
  // driver at all can be opened.
  bool Open();
  bool isOpen() const { return open_; }
  // The SDL driver in use ("dummy", "pulseaudio", ...); empty when closed.
  std::string driver() const;
  void Close();

  // OGG or WAV bytes to samples at the device's rate and channels.
  static bool Decode(std::span<const uint8_t> bytes, PcmBuffer& out, std::string& error);

  void Add(const std::shared_ptr<AudioVoice>& voice);
  void Remove(const AudioVoice* voice);
  // Runs f with the lock held (main-thread changes of voices).
  template <class F>
  void Locked(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    f();
  }

  // Mixes `frames` stereo frames into out (2 * frames floats), moving every
  // voice on. The device callback calls this; tests may too.
  void Render(std::span<float> out);
  void SetManualRender(bool manual) { manualRender_ = manual; }

  // The listener's master volume 0..1 and pause.
  void SetMasterVolume(float v);
  float masterVolume() const { return masterVolume_; }
  void SetPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

  // Keeps what Render mixes until EndOutputCapture writes it to `path` as a
  // 16-bit stereo WAV at kFrequency (written to a temporary file, then
  // renamed). EndOutputCapture returns false when the file cannot be written.
  void BeginOutputCapture(std::string path);
  bool EndOutputCapture();

  int voiceCount();
  // Manual render off, master volume 1, not paused, no voices, no capture.
  void ResetForTests();

 private:
  AudioMixer() = default;
  static void DeviceCallback(void* self, uint8_t* stream, int len);

  std::mutex mutex_;
  std::vector<std::shared_ptr<AudioVoice>> voices_;
  bool open_ = false;
  bool openFailed_ = false;
  bool manualRender_ = false;
  bool paused_ = false;
  float masterVolume_ = 1;
  bool capturing_ = false;
  std::string capturePath_;
  std::vector<float> captured_;
};

}  // namespace orv::engine
