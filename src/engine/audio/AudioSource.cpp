// SPDX-License-Identifier: MIT
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"

namespace orv::engine {

// Plays a clip through a voice shared with the mixer, while the component keeps its own copy of
// the settings. Setters change that copy and Push carries it to the voice under the mixer's lock;
// PlayDelayed fills the whole voice and adds it to the mixer, and Stop rewinds and removes it. The
// audio thread moves the position and clears the playing flag at the clip's end, so state is read
// back from the voice under the lock.
AudioSource::AudioSource() : voice_(std::make_shared<AudioVoice>()) {}

// The copy shares the clip but gets a voice of its own, so it starts out silent and neither
// source's playback affects the other.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      playOnAwake(o.playOnAwake),
      clip_(o.clip_),
      voice_(std::make_shared<AudioVoice>()),
      volume_(o.volume_),
      pitch_(o.pitch_),
      mute_(o.mute_),
      loop_(o.loop_) {}

AudioSource::~AudioSource() { AudioMixer::Get().Remove(voice_.get()); }

void AudioSource::Push() {
  AudioMixer::Get().Locked([&] {
    voice_->volume = volume_;
    voice_->pitch = pitch_;
    voice_->mute = mute_;
    voice_->loop = loop_;
  });
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  // Playback of the old clip ends here; the new one stays silent until Play is called.
  Stop();
  clip_ = std::move(clip);
}
void AudioSource::setVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  Push();
}
void AudioSource::setMute(bool m) {
  mute_ = m;
  Push();
}
void AudioSource::setLoop(bool l) {
  loop_ = l;
  Push();
}
void AudioSource::setPitch(float p) {
  // The lower bound matches the one in Render, so time() and what is heard follow the same speed.
  pitch_ = std::clamp(p, 0.01f, 3.0f);
  Push();
}

void AudioSource::Play() { PlayDelayed(0); }

void AudioSource::PlayDelayed(float delay) {
  if (!clip_) return;
  auto pcm = clip_->pcm();
  if (!pcm) return;
  AudioMixer& m = AudioMixer::Get();
  // The result is not checked: the voice is added even without a device, and a direct call to
  // Render still mixes it.
  m.Open();
  // A start time of 1.5 s in a 48000 Hz clip is frame 72000; times past the end are held at the
  // clip's length.
  const double start = std::clamp(startTime_ * pcm->frequency, 0.0, static_cast<double>(pcm->frames()));
  m.Locked([&] {
    voice_->pcm = pcm;
    voice_->position = start;
    // Half a second is 24000 output frames; a negative delay counts as none.
    voice_->delayFrames = static_cast<int64_t>(std::max(0.0f, delay) * AudioMixer::kFrequency);
    voice_->playing = true;
    voice_->paused = false;
    voice_->volume = volume_;
    voice_->pitch = pitch_;
    voice_->mute = mute_;
    voice_->loop = loop_;
  });
  // The start time serves one Play; the next begins at 0 unless setTime is called again.
  startTime_ = 0;
  m.Add(voice_);
}

void AudioSource::Stop() {
  AudioMixer::Get().Locked([&] {
    voice_->playing = false;
    voice_->position = 0;
  });
  // Remove takes the mixer's lock itself, so it has to stay outside the Locked block or the thread
  // would block on its own mutex.
  AudioMixer::Get().Remove(voice_.get());
}

void AudioSource::Pause() {
  AudioMixer::Get().Locked([&] { voice_->paused = true; });
}
void AudioSource::UnPause() {
  AudioMixer::Get().Locked([&] { voice_->paused = false; });
}

bool AudioSource::isPlaying() const {
  bool p = false;
  // A voice still waiting out its delay counts as playing; a paused one does not.
  AudioMixer::Get().Locked([&] { p = voice_->playing && !voice_->paused; });
  return p;
}

float AudioSource::time() const {
  double pos = 0;
  bool playing = false;
  AudioMixer::Get().Locked([&] {
    pos = voice_->position;
    playing = voice_->playing;
  });
  // When stopped, this reports the position the next Play will start from.
  if (!playing) return static_cast<float>(startTime_);
  const int freq = voice_->pcm ? voice_->pcm->frequency : 0;
  return freq > 0 ? static_cast<float>(pos / freq) : 0.0f;
}

void AudioSource::setTime(float seconds) {
  bool playing = false;
  AudioMixer::Get().Locked([&] {
    playing = voice_->playing;
    if (playing && voice_->pcm)
      voice_->position = std::clamp(static_cast<double>(seconds) * voice_->pcm->frequency, 0.0,
                                    static_cast<double>(voice_->pcm->frames()));
  });
  // Without a playing voice the time is kept for the next Play, which limits it to the clip's
  // length.
  if (!playing) startTime_ = std::max(0.0f, seconds);
}

int64_t AudioSource::timeSamples() const {
  // The rate comes from the samples last played, or from the clip if nothing has been played yet.
  const int freq = voice_->pcm ? voice_->pcm->frequency : (clip_ ? clip_->frequency() : 0);
  return static_cast<int64_t>(time() * freq);
}

void AudioSource::setTimeSamples(int64_t frames) {
  const int freq = clip_ ? clip_->frequency() : 0;
  if (freq > 0) setTime(static_cast<float>(static_cast<double>(frames) / freq));
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

// Volume and pause live in the single mixer, so they apply to all sources at once.
float AudioListener::volume() { return AudioMixer::Get().masterVolume(); }
void AudioListener::setVolume(float v) { AudioMixer::Get().SetMasterVolume(v); }
bool AudioListener::pause() { return AudioMixer::Get().paused(); }
void AudioListener::setPause(bool p) { AudioMixer::Get().SetPaused(p); }

ORV_TYPE(AudioSource, Component) {
  // Stored fields go through the setters, so loaded values are clamped and reach the voice;
  // assigning the clip also stops playback.
  type.Field("volume", &AudioSource::volume, &AudioSource::setVolume)
      .Doc("Loudness 0..1.")
      .Field("mute", &AudioSource::mute, &AudioSource::setMute)
      .Doc("Silences the source without stopping it.")
      .Field("loop", &AudioSource::loop, &AudioSource::setLoop)
      .Doc("Starts the clip again at its end.")
      .Field("pitch", &AudioSource::pitch, &AudioSource::setPitch)
      .Doc("Playback speed (1: as recorded; 0.01..3).")
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Doc("Plays when the object first becomes active.")
      .Asset("clip", "AudioClip", &AudioSource::clip, &AudioSource::setClip);
}

ORV_TYPE(AudioListener, Component) {}

}  // namespace orv::engine
