// SPDX-License-Identifier: MIT
// AudioClip as scripts see it: what it holds until the audio player decodes it.
#include "engine/assets/AudioClip.h"
#include "luabind/Class.h"
#include "luabind/engine/AssetBinders.h"

namespace orv::lua {

void BindAudioClip() {
  Class<engine::AudioClip>("AudioClip")
      .Doc("A sound as stored (OGG or WAV), decoded by the audio player.")
      .Base<engine::Object>()
      .Property("byteCount", +[](const engine::AudioClip& c) { return static_cast<int64_t>(c.bytes().size()); })
      .Doc("Bytes of the stored sound.");
}

}  // namespace orv::lua
