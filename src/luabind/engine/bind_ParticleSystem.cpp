// SPDX-License-Identifier: MIT
// ParticleSystem as scripts see it: its modules' fields come from its type
// entry; texture and material are named here so scripts set the objects
// themselves; playing is methods.
#include "engine/fx/ParticleSystem.h"
#include "engine/gfx/Texture.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using engine::ParticleSystem;

// Registers the particle system's playback controls, its state queries and its two asset
// properties. Scripts drive playback through methods such as Play, Pause and Stop and read the
// outcome from isPlaying, isEmitting, particleCount and the like, which have a getter only and so
// cannot be assigned. Texture and material have setters, which take a shared pointer by value and
// move it into the system, so the system can share ownership with the script.
ORV_ENGINE_BINDING(ParticleSystem) {
  // Stop is registered twice: Stop() passes false and leaves live particles alone, while
  // Stop(true) removes them as well. The unary plus turns a lambda into a plain function pointer,
  // which works only while the lambda captures nothing. Each Doc describes the registration just
  // before it, so the two must move together.
  Class<ParticleSystem>("ParticleSystem")
      .Doc("Emits, moves and draws particles (main, emission, shape, over-lifetime and renderer modules).")
      .Base<engine::Renderer>()
      .Property("texture", +[](const ParticleSystem& p) { return p.texture(); },
                +[](ParticleSystem& p, std::shared_ptr<engine::Texture> t) { p.setTexture(std::move(t)); })
      .Doc("The particle picture (nil: a soft round dot).")
      .Property("material", +[](const ParticleSystem& p) { return p.material(); },
                +[](ParticleSystem& p, std::shared_ptr<engine::Material> m) { p.setMaterial(std::move(m)); })
      .Doc("The blend: Sprites/Default or Sprites/Additive (nil restores the default).")
      .Method("Play", &ParticleSystem::Play)
      .Doc("Starts the cycle from its beginning.")
      .Method("Stop", +[](ParticleSystem& p) { p.Stop(false); })
      .Doc("Stops emitting; the particles alive finish their lives.")
      .Method("Stop", +[](ParticleSystem& p, bool clear) { p.Stop(clear); })
      .Doc("Stops emitting; with clear the particles go too.", {"clear"})
      .Method("Pause", &ParticleSystem::Pause)
      .Doc("Holds everything where it is.")
      .Method("Clear", &ParticleSystem::Clear)
      .Doc("Removes every particle.")
      .Method("Emit", &ParticleSystem::Emit)
      .Doc("Emits this many particles now.", {"count"})
      .Method("Simulate", &ParticleSystem::Simulate)
      .Doc("Runs the system forward by this many seconds.", {"seconds"})
      .Method("IsAlive", &ParticleSystem::IsAlive)
      .Doc("Emitting, or particles left.")
      .Property("isPlaying", &ParticleSystem::isPlaying)
      .Doc("Playing and not paused.")
      .Property("isEmitting", &ParticleSystem::isEmitting)
      .Doc("Still emitting.")
      .Property("isStopped", &ParticleSystem::isStopped)
      .Doc("Stopped with no particles left.")
      .Property("isPaused", &ParticleSystem::isPaused)
      .Doc("Paused.")
      .Property("particleCount", &ParticleSystem::particleCount)
      .Doc("Particles alive.")
      .Property("time", &ParticleSystem::time)
      .Doc("Seconds into the current cycle.");
}

}  // namespace orv::lua
