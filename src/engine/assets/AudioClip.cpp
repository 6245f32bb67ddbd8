// SPDX-License-Identifier: MIT
#include "engine/assets/AudioClip.h"

#include <cstring>

namespace orv::engine {

AudioClip::AudioClip(std::string name, std::vector<uint8_t> bytes)
    : Asset(AssetType::AudioClip, std::move(name)), bytes_(std::move(bytes)), format_(Sniff(bytes_)) {}

AudioClip::Format AudioClip::Sniff(const std::vector<uint8_t>& b) {
  if (b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0) return Format::Ogg;
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0)
    return Format::Wav;
  return Format::Unknown;
}

void AudioClip::ReleaseResources() { std::vector<uint8_t>().swap(bytes_); }

}  // namespace orv::engine
