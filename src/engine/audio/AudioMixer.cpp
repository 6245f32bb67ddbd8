// SPDX-License-Identifier: MIT
#include "engine/audio/AudioMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"

namespace orv::engine {

namespace {
// Opens one SDL audio device, decodes clips into its format and mixes the listed voices into its
// buffer. Open installs DeviceCallback as SDL_mixer's music hook, and the callback passes each
// buffer to Render, which advances the voices and sums them. Decode depends on Open, because
// SDL_mixer converts samples to the format of the open device. The mutex guards the voice list,
// the voices and the captured samples; it is not recursive, so code running inside Locked must not
// call Add, Remove or Render.
bool g_useHardware = false;

// Writes the low byte first whatever the host's byte order: 48000 (0xBB80) in four bytes gives 80
// BB 00 00.
void PutLE(std::ofstream& f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

AudioMixer& AudioMixer::Get() {
  static AudioMixer* mixer = new AudioMixer();  // lives to the process's end: the audio thread may outlive statics
  return *mixer;
}

// Read when Open starts the audio subsystem, so a change after that does not move an open device
// to another driver.
void AudioMixer::SetUseSoundHardware(bool use) { g_useHardware = use; }

bool AudioMixer::Open() {
  if (open_) return true;
  // A failure is remembered: later calls return at once without trying the drivers or logging
  // again.
  if (openFailed_) return false;
  // The dummy driver unless the hardware was asked for; an explicit
  // SDL_AUDIODRIVER (say "disk") is the user's choice and stays.
  if (!g_useHardware && !std::getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("Audio: no sound driver (") + SDL_GetError() + "), using the dummy driver");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Error(std::string("Audio: cannot start SDL audio: ") + SDL_GetError());
      openFailed_ = true;
      return false;
    }
  }
  Mix_Init(MIX_INIT_OGG);
  // The final 0 allows no change of format, so SDL converts for the hardware and the callback gets
  // 48000 Hz float stereo, as Render and Decode assume. A buffer of 1024 frames lasts about 21 ms.
  if (Mix_OpenAudioDevice(kFrequency, AUDIO_F32SYS, kChannels, 1024, nullptr, 0) != 0) {
    Log::Error(std::string("Audio: cannot open the audio device: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    openFailed_ = true;
    return false;
  }
  Mix_HookMusic(&AudioMixer::DeviceCallback, this);
  open_ = true;
  Log::Info("Audio: device open on the " + driver() + " driver");
  return true;
}

std::string AudioMixer::driver() const {
  const char* d = open_ ? SDL_GetCurrentAudioDriver() : nullptr;
  return d ? d : "";
}

void AudioMixer::Close() {
  if (!open_) return;
  // The hook goes first, so the audio thread no longer enters this mixer while the device is being
  // closed.
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

namespace {
// SDL's WAV reader allocates what a chunk declares before it reads it, so a
// few bytes claiming a 4 GiB data chunk would take the process's memory:
// every chunk must lie inside the bytes we have.
bool WavChunksFit(std::span<const uint8_t> b, std::string& error) {
  // Chunks start after the 12-byte RIFF header, each with a 4-byte tag and a 4-byte little-endian
  // length. The length is held in 64 bits so that adding the offset to a value near 4 GiB cannot
  // wrap.
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint64_t len = static_cast<uint64_t>(b[at + 4]) | static_cast<uint64_t>(b[at + 5]) << 8 |
                         static_cast<uint64_t>(b[at + 6]) << 16 | static_cast<uint64_t>(b[at + 7]) << 24;
    if (at + 8 + len > b.size()) {
      error = "a WAV chunk runs past the end of the data";
      return false;
    }
    // Chunks are padded to an even size: a length of 5 moves on by 8 + 5 + 1 = 14 bytes.
    at += 8 + static_cast<size_t>(len) + (len & 1);
  }
  return true;
}
}  // namespace

bool AudioMixer::Decode(std::span<const uint8_t> bytes, PcmBuffer& out, std::string& error) {
  if (bytes.empty()) {
    error = "no data";
    return false;
  }
  const auto format = AudioClip::Sniff(bytes);
  if (format == AudioClip::Format::Unknown) {
    error = "not OGG or WAV data";
    return false;
  }
  if (format == AudioClip::Format::Wav && !WavChunksFit(bytes, error)) return false;
  if (!Get().Open()) {
    error = "no audio device";
    return false;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // Closed here: SDL_mixer 2.6 does not close the source on every failed load.
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!chunk) {
    error = Mix_GetError();
    return false;
  }
  // The chunk is in the device's format, which Open fixed: float stereo.
  out.channels = kChannels;
  out.frequency = kFrequency;
  // alen counts bytes, and a stereo float frame takes 8 of them, so 8000 bytes become 2000
  // samples, or 1000 frames.
  out.samples.resize(chunk->alen / sizeof(float));
  if (!out.samples.empty()) std::memcpy(out.samples.data(), chunk->abuf, out.samples.size() * sizeof(float));
  Mix_FreeChunk(chunk);
  return true;
}

void AudioMixer::Add(const std::shared_ptr<AudioVoice>& voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A voice listed twice would be mixed twice and advance at double speed, so restarting a listed
  // voice adds nothing.
  if (std::find(voices_.begin(), voices_.end(), voice) == voices_.end()) voices_.push_back(voice);
}

// Once this returns, Render no longer reaches the voice, since it walks the list under the same
// lock.
void AudioMixer::Remove(const AudioVoice* voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(voices_, [voice](const auto& v) { return v.get() == voice; });
}

int AudioMixer::voiceCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(voices_.size());
}

void AudioMixer::ResetForTests() {
  std::lock_guard<std::mutex> lock(mutex_);
  voices_.clear();
  manualRender_ = false;
  paused_ = false;
  masterVolume_ = 1;
  capturing_ = false;
  captured_.clear();
}

void AudioMixer::SetMasterVolume(float v) { masterVolume_ = std::clamp(v, 0.0f, 1.0f); }

void AudioMixer::DeviceCallback(void* self, uint8_t* stream, int len) {
  auto* m = static_cast<AudioMixer*>(self);
  std::span<float> out(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / sizeof(float));
  if (m->manualRender_) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  m->Render(out);
}

void AudioMixer::Render(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  // Output is interleaved left and right, so 2048 floats are 1024 frames.
  const int64_t frames = static_cast<int64_t>(out.size()) / kChannels;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!paused_) {
    for (const auto& vp : voices_) {
      AudioVoice& v = *vp;
      if (!v.playing || v.paused || !v.pcm || v.pcm->frames() == 0) continue;
      const PcmBuffer& p = *v.pcm;
      const int64_t n = p.frames();
      // Clip frames to advance per output frame: a 24000 Hz buffer at pitch 1 gives 0.5, at pitch
      // 2 gives 1. The lower bound on pitch keeps the position moving forward.
      const double step = static_cast<double>(p.frequency) / kFrequency * std::max(0.01f, v.pitch);
      // A muted voice gets gain 0 but still advances, so unmuting picks up where the sound would
      // have been.
      const float gain = v.mute ? 0.0f : std::clamp(v.volume, 0.0f, 1.0f) * masterVolume_;
      for (int64_t f = 0; f < frames; ++f) {
        // The delay is counted per output frame, so a voice can start in the middle of a buffer.
        if (v.delayFrames > 0) {
          --v.delayFrames;
          continue;
        }
        if (v.position >= static_cast<double>(n)) {
          // A finished voice is rewound but stays in the list, where the playing check skips it
          // until it is started again or removed.
          if (!v.loop) {
            v.playing = false;
            v.position = 0;
            break;
          }
          // fmod keeps the overshoot, so loops stay in time: position 100.5 in a 100-frame clip
          // continues at 0.5.
          v.position = std::fmod(v.position, static_cast<double>(n));
        }
        // Linear interpolation between two neighbouring frames.
        const int64_t i0 = static_cast<int64_t>(v.position);
        const float t = static_cast<float>(v.position - static_cast<double>(i0));
        // The last frame blends into frame 0 when looping; otherwise it is its own neighbour,
        // which avoids reading past the samples.
        const int64_t i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : i0);
        float l, r;
        // Mono feeds both sides; with more channels, the first two are used.
        if (p.channels == 1) {
          l = r = p.samples[i0] + (p.samples[i1] - p.samples[i0]) * t;
        } else {
          const float* a = &p.samples[static_cast<size_t>(i0 * p.channels)];
          const float* b = &p.samples[static_cast<size_t>(i1 * p.channels)];
          l = a[0] + (b[0] - a[0]) * t;
          r = a[1] + (b[1] - a[1]) * t;
        }
        out[static_cast<size_t>(2 * f)] += l * gain;
        out[static_cast<size_t>(2 * f + 1)] += r * gain;
        v.position += step;
      }
    }
  }
  // Clamped after all voices are summed: 0.8 + 0.7 = 1.5 becomes 1. The capture below therefore
  // holds samples within -1..1, which the 16-bit conversion relies on.
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
  if (capturing_) captured_.insert(captured_.end(), out.begin(), out.end());
}

void AudioMixer::BeginOutputCapture(std::string path) {
  std::lock_guard<std::mutex> lock(mutex_);
  capturing_ = true;
  capturePath_ = std::move(path);
  captured_.clear();
}

bool AudioMixer::EndOutputCapture() {
  std::vector<float> data;
  std::string path;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!capturing_) return false;
    capturing_ = false;
    // The samples are taken out under the lock and written after it is released, so disk work does
    // not hold up the audio thread.
    data.swap(captured_);
    path = capturePath_;
  }
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary);
    // Each float becomes a 16-bit sample: one second of stereo is 96000 floats, or 192000 bytes.
    const uint32_t bytes = static_cast<uint32_t>(data.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36, plus the samples.
    PutLE(f, 36 + bytes, 4);
    f.write("WAVEfmt ", 8);
    PutLE(f, 16, 4);
    PutLE(f, 1, 2);
    PutLE(f, kChannels, 2);
    PutLE(f, kFrequency, 4);
    PutLE(f, kFrequency * kChannels * 2, 4);
    PutLE(f, kChannels * 2, 2);
    PutLE(f, 16, 2);
    f.write("data", 4);
    PutLE(f, bytes, 4);
    // Scales by 32767 on both sides, so 1 gives 32767 and -1 gives -32767.
    for (float s : data) PutLE(f, static_cast<uint16_t>(static_cast<int16_t>(std::lrintf(s * 32767.0f))), 2);
    if (!f.good()) {
      Log::Error("Audio: cannot write " + path);
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  // The inner block has closed the stream by now; the rename then puts the file in place in one
  // step.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    Log::Error("Audio: cannot write " + path + ": " + ec.message());
    return false;
  }
  return true;
}

}  // namespace orv::engine
