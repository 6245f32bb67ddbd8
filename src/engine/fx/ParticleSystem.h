// SPDX-License-Identifier: MIT
// A particle system: a component that emits, moves and draws small
// textured quads, with the usual modules:
//
//   main      duration, looping, startDelay, startLifetime, startSpeed,
//             startSize (each a min..max range, picked per particle),
//             startColor, gravityModifier, simulationSpace, maxParticles,
//             playOnAwake, randomSeed
//   emission  rateOverTime (particles per second) and bursts (time, count)
//   shape     Cone (a disc of shapeRadius opening by shapeAngle degrees
//             around local +y), Sphere (from inside shapeRadius, outwards),
//             Box (inside shapeBoxSize, along local +y)
//   lifetime  size and colour from their start to their end value over each
//             particle's life (multiplying the start size and colour)
//   renderer  the texture (a soft round dot when none) and the material
//             (default alpha blend or additive)
//
// Time comes from the engine's frame delta, and random values from a
// generator seeded by randomSeed at every Play, so the same frames give the
// same particles: the manual clock of the tests makes it exact.
//
// Units: world units and seconds; gravity pulls along world -y at
// gravityModifier x 9.81 units/s². With simulationSpace Local the particles
// move with the object; with World they stay where they were emitted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/Color.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Renderer.h"

namespace orv::engine {

class Texture;

class ParticleSystem : public Renderer {
  ORV_COMPONENT(ParticleSystem)

 public:
  enum class Shape : int32_t { Cone = 0, Sphere = 1, Box = 2 };
  enum class SimulationSpace : int32_t { Local = 0, World = 1 };

  struct Particle {
    glm::vec3 position;  // local or world, by simulationSpace
    glm::vec3 velocity;
    float age = 0, lifetime = 1, size = 1;
    Color color;
  };

  ParticleSystem() = default;

  // ---- main
  float duration = 5.0f;  // [Unit: seconds]
  bool loop = true;
  float startDelay = 0;               // [Unit: seconds]
  glm::vec2 startLifetime{5.0f, 5.0f};  // min, max [Unit: seconds]
  glm::vec2 startSpeed{5.0f, 5.0f};     // min, max [Unit: world units per second]
  glm::vec2 startSize{1.0f, 1.0f};      // min, max [Unit: world units]
  Color startColor = Color::White();
  float gravityModifier = 0;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;  // [Limit: 0..100000]
  bool playOnAwake = true;
  int randomSeed = 1;

  // ---- emission
  float rateOverTime = 10.0f;
  std::vector<glm::vec2> bursts;  // (time in seconds, count)

  // ---- shape
  Shape shape = Shape::Cone;
  float shapeAngle = 25.0f;  // [Unit: degrees]
  float shapeRadius = 1.0f;
  glm::vec3 shapeBoxSize{1.0f, 1.0f, 1.0f};

  // ---- over lifetime
  bool sizeOverLifetime = false;
  glm::vec2 sizeOverLifetimeRange{1.0f, 0.0f};  // multiplier at birth, at death
  bool colorOverLifetime = false;
  Color colorOverLifetimeStart = Color::White();
  Color colorOverLifetimeEnd{1, 1, 1, 0};

  // ---- renderer
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void setTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
  const std::shared_ptr<Material>& material() const { return material_; }
  void setMaterial(std::shared_ptr<Material> m) { material_ = m ? std::move(m) : Material::Default(); }

  // ---- control
  // Starts (again) from time 0 with a fresh seed; particles alive stay.
  void Play();
  // Stops emitting; with clear, the particles go too.
  void Stop(bool clear = false);
  void Pause() { paused_ = true; }
  void Clear() { particles_.clear(); }
  // Emits n particles now.
  void Emit(int n);
  // Runs the system forward by `seconds` in steps of at most 1/30 s.
  void Simulate(float seconds);
  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return playing_ && !paused_ && !finishedEmitting_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  bool isPaused() const { return paused_; }
  // Alive: emitting, or particles left.
  bool IsAlive() const { return isEmitting() || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // [Unit: seconds] Time in the current cycle (after the start delay).
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }

  // One step of the simulation (Update calls this with the frame delta).
  void Step(float dt);

  void Awake() override;
  void Update() override;
  bool Prepare(RenderBounds& out) override;
  void Render(RenderContext& ctx) override;

  // The soft round dot drawn when no texture is set.
  static const std::shared_ptr<Texture>& DefaultTexture();
  // Forgets it (made again on the next use): the texture belongs to one
  // engine's device; tests that make a new engine reset this.
  static void ResetDefaultTexture();

 private:
  float Random();  // 0..1
  float Range(const glm::vec2& r) { return r.x + (r.y - r.x) * Random(); }
  void EmitOne(const glm::mat4& toWorld);

  std::shared_ptr<Texture> texture_;
  std::shared_ptr<Material> material_ = Material::Default();
  std::vector<Particle> particles_;
  uint64_t rng_ = 1;
  float delayLeft_ = 0;
  float time_ = 0;
  float emitCarry_ = 0;
  std::vector<bool> burstFired_;  // per burst, in this cycle
  bool playing_ = false;
  bool paused_ = false;
  bool finishedEmitting_ = false;
  // From Prepare, for Render.
  struct Quad {
    glm::vec2 center;
    float half;
    Color color;
  };
  std::vector<Quad> quads_;
};

}  // namespace orv::engine
