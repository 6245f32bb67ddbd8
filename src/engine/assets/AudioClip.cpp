// SPDX-License-Identifier: MIT
#include "engine/assets/AudioClip.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace orv::engine {

// Keeps a sound as its encoded bytes and decodes it to samples on first need, or holds samples
// alone when made by Create. The queries and GetData and SetData all pass through LoadAudioData,
// so even asking for the length can trigger a full decode. Samples sit in a shared buffer that
// players may hold on to, which is why writing may first copy it.
AudioClip::AudioClip(std::string name, ByteBuffer bytes)
    : Asset(AssetType::AudioClip, std::move(name)), bytes_(std::move(bytes)), format_(Sniff(bytes_)) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int64_t lengthSamples, int channels, int frequency) {
  auto clip = std::make_shared<AudioClip>(std::move(name), ByteBuffer{});
  clip->format_ = Format::Pcm;
  auto pcm = std::make_shared<PcmBuffer>();
  pcm->channels = std::clamp(channels, 1, 8);
  pcm->frequency = std::clamp(frequency, 1000, 192000);
  // Samples are interleaved floats, starting silent: 44100 frames in 2 channels make 88200 values.
  pcm->samples.assign(static_cast<size_t>(std::clamp<int64_t>(lengthSamples, 0, int64_t{1} << 31)) * pcm->channels, 0.0f);
  clip->pcm_ = std::move(pcm);
  return clip;
}

// The size tests guard the comparisons. In a WAVE file bytes 4 to 7 hold the chunk size, so the
// second tag is read at 8.
AudioClip::Format AudioClip::Sniff(std::span<const uint8_t> b) {
  if (b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0) return Format::Ogg;
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0)
    return Format::Wav;
  return Format::Unknown;
}

size_t AudioClip::byteSize() const {
  return bytes_.size() + (pcm_ ? pcm_->samples.capacity() * sizeof(float) : 0);
}

// A failed decode is remembered, so it is logged once and not tried at every query.
bool AudioClip::LoadAudioData() {
  if (pcm_) return true;
  if (decodeFailed_ || bytes_.empty()) return false;
  auto pcm = std::make_shared<PcmBuffer>();
  std::string error;
  if (!AudioMixer::Decode(bytes_, *pcm, error)) {
    decodeFailed_ = true;
    Log::Error("AudioClip " + name() + " does not decode: " + error);
    return false;
  }
  pcm_ = std::move(pcm);
  return true;
}

// A created clip has no bytes to decode again, so its samples stay. For other clips changes made
// by SetData are lost, as the next use decodes anew.
void AudioClip::UnloadAudioData() {
  if (format_ != Format::Pcm) pcm_.reset();
}

std::shared_ptr<const PcmBuffer> AudioClip::pcm() {
  LoadAudioData();
  return pcm_;
}

int64_t AudioClip::samples() { return LoadAudioData() ? pcm_->frames() : 0; }
int AudioClip::channels() { return LoadAudioData() ? pcm_->channels : 0; }
int AudioClip::frequency() { return LoadAudioData() ? pcm_->frequency : 0; }
double AudioClip::length() {
  // Frames, not single values, are divided by the rate: 88200 frames at 44100 give 2.0 seconds.
  return LoadAudioData() && pcm_->frequency > 0 ? static_cast<double>(pcm_->frames()) / pcm_->frequency : 0.0;
}

bool AudioClip::GetData(std::span<float> out, int64_t offsetSamples) {
  if (!LoadAudioData() || pcm_->samples.empty()) return false;
  const auto& s = pcm_->samples;
  const int64_t total = static_cast<int64_t>(s.size());
  // Wraps the offset into the buffer, negative ones too: with 100 stereo frames total is 200, and
  // offset -1 gives -2, then 198, the last frame.
  int64_t at = ((offsetSamples * pcm_->channels) % total + total) % total;
  for (float& v : out) {
    v = s[static_cast<size_t>(at)];
    if (++at == total) at = 0;
  }
  return true;
}

// Data longer than the rest of the clip continues at its start, as in GetData.
bool AudioClip::SetData(std::span<const float> data, int64_t offsetSamples) {
  if (!LoadAudioData() || pcm_->samples.empty()) return false;
  // Someone (the mixer) plays this buffer: write a copy instead.
  if (pcm_.use_count() > 1) pcm_ = std::make_shared<PcmBuffer>(*pcm_);
  auto& s = pcm_->samples;
  const int64_t total = static_cast<int64_t>(s.size());
  int64_t at = ((offsetSamples * pcm_->channels) % total + total) % total;
  for (float v : data) {
    s[static_cast<size_t>(at)] = v;
    if (++at == total) at = 0;
  }
  return true;
}

// Drops the encoded and the decoded form; whoever still holds the sample buffer keeps it alive.
void AudioClip::ReleaseResources() {
  bytes_.Release();
  pcm_.reset();
}

}  // namespace orv::engine
