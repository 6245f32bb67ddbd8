// SPDX-License-Identifier: MIT
// AudioClip as scripts see it: its length, channels and rate (decoding the
// stored sound on first use), and clips made in memory.
#include "engine/assets/AudioClip.h"
#include "luabind/Class.h"
#include "luabind/engine/AssetBinders.h"

namespace orv::lua {

using engine::AudioClip;

// Exposes a sound's stored size, its format and its decoded state, along with explicit calls to
// decode and drop samples. Format getters may decode on first use, so a script can call
// LoadAudioData beforehand to choose when that cost falls.
void BindAudioClip() {
  // The lambdas for length, samples, channels and frequency take a non-const clip, since reading
  // them can change it by decoding; byteCount and loadState take a const one and only report.
  Class<AudioClip>("AudioClip")
      .Doc("A sound: stored OGG or WAV bytes, or samples made in memory.")
      .Base<engine::Object>()
      .Property("byteCount", +[](const AudioClip& c) { return static_cast<int64_t>(c.bytes().size()); })
      .Doc("Bytes of the stored sound.")
      .Property("length", +[](AudioClip& c) { return c.length(); })
      .Doc("Length in seconds.")
      .Property("samples", +[](AudioClip& c) { return c.samples(); })
      .Doc("Length in frames.")
      .Property("channels", +[](AudioClip& c) { return c.channels(); })
      .Doc("Channels (1 mono, 2 stereo).")
      .Property("frequency", +[](AudioClip& c) { return c.frequency(); })
      .Doc("Frames per second.")
      .Property("loadState", +[](const AudioClip& c) { return c.loaded(); })
      .Doc("Whether the samples are decoded.")
      .Method("LoadAudioData", &AudioClip::LoadAudioData)
      .Doc("Decodes the stored sound now; false when it does not decode.")
      .Method("UnloadAudioData", &AudioClip::UnloadAudioData)
      .Doc("Drops the decoded samples of a stored sound.")
      .Static("Create", +[](std::string name, int64_t lengthSamples, int channels, int frequency) {
        // Channels and frequency are both int, so swapping them would still compile; keep this
        // order in step with the parameter names in the Doc.
        return AudioClip::Create(std::move(name), lengthSamples, channels, frequency);
      })
      .Doc("A silent clip made in memory.", {"name", "lengthSamples", "channels", "frequency"});
}

}  // namespace orv::lua
