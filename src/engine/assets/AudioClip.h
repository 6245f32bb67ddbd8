// SPDX-License-Identifier: MIT
// A sound as it was stored (OGG Vorbis or RIFF WAVE bytes). Decoding is the
// audio player's business; the clip only tells the two apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/TypeInfo.h"

namespace orv::engine {

class AudioClip final : public Asset {
 public:
  // Scripts see the object as what it is, wherever it is handed out.
  const TypeInfo& Type() const override { return TypeOf<AudioClip>(); }
  enum class Format : uint8_t { Unknown, Ogg, Wav };

  AudioClip(std::string name, std::vector<uint8_t> bytes);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  Format format() const { return format_; }
  size_t byteSize() const override { return bytes_.capacity(); }

  // By the magic: "OggS" or "RIFF....WAVE".
  static Format Sniff(const std::vector<uint8_t>& bytes);

 protected:
  void ReleaseResources() override;

 private:
  std::vector<uint8_t> bytes_;
  Format format_;
};

}  // namespace orv::engine
