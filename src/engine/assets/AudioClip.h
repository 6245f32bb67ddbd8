// SPDX-License-Identifier: MIT
// A sound: either as it was stored (OGG Vorbis or RIFF WAVE bytes from a
// bundle), decoded to samples the first time they are asked for, or samples
// made in memory (a microphone recording, a decoded voice message).
//
// Samples are floats in -1..1, interleaved by channel, at the clip's own
// frequency. The player resamples to the device; the clip never changes
// rate. The sample buffer is shared with what plays it: SetData on a clip
// that is playing writes a fresh copy, so the audio thread never sees a
// buffer change underneath it.
//
// Main thread only (the audio thread reads only the shared buffer).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/TypeInfo.h"

namespace orv::engine {

// Decoded samples of one clip.
struct PcmBuffer {
  std::vector<float> samples;  // interleaved
  int channels = 1;
  int frequency = 44100;
  int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

class AudioClip final : public Asset {
 public:
  // Scripts see the object as what it is, wherever it is handed out.
  const TypeInfo& Type() const override { return TypeOf<AudioClip>(); }
  enum class Format : uint8_t { Unknown, Ogg, Wav, Pcm };

  AudioClip(std::string name, ByteBuffer bytes);
  // A silent clip of `lengthSamples` frames made in memory.
  // [Limit: lengthSamples 0..2^31, channels 1..8, frequency 1000..192000]
  static std::shared_ptr<AudioClip> Create(std::string name, int64_t lengthSamples, int channels, int frequency);

  const ByteBuffer& bytes() const { return bytes_; }
  Format format() const { return format_; }
  size_t byteSize() const override;

  // By the magic: "OggS" or "RIFF....WAVE".
  static Format Sniff(std::span<const uint8_t> bytes);

  // Decodes stored bytes (once). False, with a log line, when they do not
  // decode; clips made in memory are always loaded.
  bool LoadAudioData();
  bool loaded() const { return pcm_ != nullptr; }
  // Drops the decoded samples of a stored clip (they decode again on use).
  void UnloadAudioData();
  // The samples (decoding stored bytes first); nullptr when they do not decode.
  std::shared_ptr<const PcmBuffer> pcm();

  // Frames, channels, frequency and length of the decoded clip (decodes).
  int64_t samples();
  int channels();
  int frequency();
  // [Unit: seconds]
  double length();

  // Copies interleaved samples from frame `offsetSamples` on (wrapping at the
  // end, as looping recordings need) into `out`. False when there are none.
  bool GetData(std::span<float> out, int64_t offsetSamples);
  // Writes interleaved samples from frame `offsetSamples` on, wrapping.
  bool SetData(std::span<const float> data, int64_t offsetSamples);

 protected:
  void ReleaseResources() override;

 private:
  ByteBuffer bytes_;
  Format format_;
  std::shared_ptr<PcmBuffer> pcm_;
  bool decodeFailed_ = false;
};

}  // namespace orv::engine
