// SPDX-License-Identifier: MIT
// AudioClip as scripts see it: what it holds until the audio player decodes it.
#include "engine/assets/AudioClip.h"
#include "luabind/Class.h"
#include "luabind/engine/AssetBinders.h"

namespace orv::lua {

void BindAudioClip() {
  Class<engine::AudioClip>("AudioClip")
      .Base<engine::Object>()
      .Property("byteCount", +[](const engine::AudioClip& c) { return static_cast<int64_t>(c.bytes().size()); });
}

}  // namespace orv::lua
