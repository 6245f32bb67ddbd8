// SPDX-License-Identifier: MIT
// AudioSource as scripts see it: volume, mute, loop, pitch, playOnAwake and
// clip come from its type entry (clip is named here so scripts get and set
// the clip object itself); playing and the play position are methods and
// properties.
#include "engine/audio/AudioSource.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using engine::AudioSource;

ORV_ENGINE_BINDING(AudioSource) {
  Class<AudioSource>("AudioSource")
      .Doc("Plays one audio clip: volume, mute, loop, pitch, delayed start and play position.")
      .Base<engine::Component>()
      .Property("clip", +[](const AudioSource& s) { return s.clip(); },
                +[](AudioSource& s, std::shared_ptr<engine::AudioClip> c) { s.setClip(std::move(c)); })
      .Doc("The clip played (changing it stops the sound).")
      .Method("Play", &AudioSource::Play)
      .Doc("Plays the clip from the play position.")
      .Method("PlayDelayed", &AudioSource::PlayDelayed)
      .Doc("Plays the clip after the given seconds.", {"delay"})
      .Method("Stop", &AudioSource::Stop)
      .Doc("Stops and rewinds.")
      .Method("Pause", &AudioSource::Pause)
      .Doc("Holds the sound where it is.")
      .Method("UnPause", &AudioSource::UnPause)
      .Doc("Goes on after Pause.")
      .Property("isPlaying", &AudioSource::isPlaying)
      .Doc("Started and not at its end (also during a delay).")
      .Property("time", &AudioSource::time, &AudioSource::setTime)
      .Doc("Play position in seconds.")
      .Property("timeSamples", &AudioSource::timeSamples, &AudioSource::setTimeSamples)
      .Doc("Play position in frames of the clip.");
}

ORV_ENGINE_BINDING(AudioListener) {
  Class<engine::AudioListener>("AudioListener")
      .Doc("The ears of the scene: master volume and pause of all sound.")
      .Base<engine::Component>()
      .StaticProperty("volume", &engine::AudioListener::volume, &engine::AudioListener::setVolume)
      .Doc("Master volume 0..1.")
      .StaticProperty("pause", &engine::AudioListener::pause, &engine::AudioListener::setPause)
      .Doc("Holds every sound.");
}

}  // namespace orv::lua
