// SPDX-License-Identifier: MIT
// Sounds come from outside (downloaded bundles): an audio clip decodes
// arbitrary bytes through the mixer (SDL2_mixer's WAV and OGG readers, on
// the dummy driver). Bytes that decode give whole stereo frames at the
// device's rate; anything else is refused and plays nothing.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/io/ByteBuffer.h"

namespace {
const bool kPrimed = [] {
  SDL_SetError("primed");
  return orv::engine::AudioMixer::Get().Open();
}();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orv::engine::AudioClip;
  using orv::engine::AudioMixer;
  if (!kPrimed) return 0;
  AudioClip clip("fuzz", orv::engine::ByteBuffer(std::span<const uint8_t>(data, size)));
  if (!clip.LoadAudioData()) {
    if (clip.pcm() != nullptr || clip.samples() != 0) std::abort();
    return 0;
  }
  auto pcm = clip.pcm();
  if (pcm->channels != AudioMixer::kChannels || pcm->frequency != AudioMixer::kFrequency ||
      pcm->samples.size() % AudioMixer::kChannels != 0)
    std::abort();
  return 0;
}
