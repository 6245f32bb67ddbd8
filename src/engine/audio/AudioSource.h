// SPDX-License-Identifier: MIT
// A component that plays one clip through the mixer: volume, mute, loop,
// pitch, a delayed start and a play position that can be read and set.
// Nothing is heard until Play (or playOnAwake). Destroying or disabling the
// component stops its sound.
#pragma once

#include <memory>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace orv::engine {

class AudioSource : public Component {
  ORV_COMPONENT(AudioSource)

 public:
  AudioSource();
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // Changing the clip stops what plays.
  void setClip(std::shared_ptr<AudioClip> clip);

  float volume() const { return volume_; }
  void setVolume(float v);  // clamped to 0..1
  bool mute() const { return mute_; }
  void setMute(bool m);
  bool loop() const { return loop_; }
  void setLoop(bool l);
  float pitch() const { return pitch_; }
  void setPitch(float p);  // [Limit: 0.01..3]
  bool playOnAwake = false;

  void Play();
  // [Unit: seconds] Starts after this much audio time (playing from now on).
  void PlayDelayed(float delay);
  void Stop();
  void Pause();
  void UnPause();
  // Started and not yet at its end (also while its delay runs).
  bool isPlaying() const;

  // [Unit: seconds] Play position in the clip.
  float time() const;
  void setTime(float seconds);
  // [Unit: clip frames]
  int64_t timeSamples() const;
  void setTimeSamples(int64_t frames);

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Push();  // copies the settings into the voice
  std::shared_ptr<AudioClip> clip_;
  std::shared_ptr<AudioVoice> voice_;
  float volume_ = 1, pitch_ = 1;
  bool mute_ = false, loop_ = false;
  double startTime_ = 0;  // a position set before Play
};

// The ears of the scene: the master volume and pause of everything heard.
class AudioListener : public Component {
  ORV_COMPONENT(AudioListener)

 public:
  static float volume();
  static void setVolume(float v);
  static bool pause();
  static void setPause(bool p);
};

}  // namespace orv::engine
