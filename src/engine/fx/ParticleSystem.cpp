// SPDX-License-Identifier: MIT
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/SpriteBatch.h"
#include "engine/gfx/Texture.h"

namespace orv::engine {

namespace {
// Simulates a particle emitter on the CPU and turns its live particles into textured quads. Play
// seeds the generator and resets the cycle; Update or Simulate then calls Step, which moves and
// ages particles, drops the expired ones and emits new ones through EmitOne. Positions are stored
// in object or world space depending on simulationSpace, and that choice has to agree between
// EmitOne, Step and Prepare. Prepare must run before Render, because it fills quads_, the list
// that Render draws.
constexpr float kGravity = 9.81f;
constexpr int kMaxParticles = 100000;
// A function-local static is built on first use, and returning it by reference lets DefaultTexture
// fill the same slot that ResetDefaultTexture empties.
std::shared_ptr<Texture>& DotSlot() {
  static std::shared_ptr<Texture> dot;
  return dot;
}
// Does not clamp t; Prepare passes a value already held to 0..1.
Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

// Builds the dot on the first call and keeps it. The result refers to the shared slot itself, so a
// caller that holds the reference across ResetDefaultTexture sees it become null; copy the pointer
// to keep the texture.
const std::shared_ptr<Texture>& ParticleSystem::DefaultTexture() {
  auto& dot = DotSlot();
  if (!dot) {
    // 32 x 32, white, alpha falling off smoothly from the centre.
    constexpr int n = 32;
    dot = Texture::Create(n, n, "Default-Particle");
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Maps pixel centres to -1..1 around the middle: x = 0 gives (0.5 - 16) / 16 = -0.96875
        // and x = 31 gives +0.96875, so the dot is symmetric.
        const float dx = (x + 0.5f - n / 2.0f) / (n / 2.0f), dy = (y + 0.5f - n / 2.0f) / (n / 2.0f);
        // Corner pixels lie further out than 1; the clamp gives them alpha 0 instead of letting
        // the curve run past its end.
        const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
        // At the centre this is 1, at d = 0.5 it is 1 - 0.25 * 2 = 0.5, and at the rim it is 0.
        const float a = 1 - d * d * (3 - 2 * d);  // 1 - smoothstep
        dot->SetPixel(x, y, Color{1, 1, 1, a});
      }
    dot->Apply(false, false);
  }
  return dot;
}

void ParticleSystem::ResetDefaultTexture() { DotSlot().reset(); }

float ParticleSystem::Random() {
  // xorshift64*: small, fast and the same everywhere.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  // Keeps the top 24 bits of the product, which a float holds exactly, so the result can be 0 but
  // stays below 1.
  return static_cast<float>((rng_ * 0x2545F4914F6CDD1DULL) >> 40) / static_cast<float>(1 << 24);
}

void ParticleSystem::Play() {
  // The cast through uint32_t keeps a negative seed from sign-extending, so the seed alters just
  // the low 32 bits of the state.
  rng_ = 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(static_cast<uint32_t>(randomSeed));
  // Xorshift maps zero to zero, so a zero state would make every later draw 0.
  if (rng_ == 0) rng_ = 1;
  delayLeft_ = std::max(0.0f, startDelay);
  time_ = 0;
  emitCarry_ = 0;
  burstFired_.assign(bursts.size(), false);
  playing_ = true;
  paused_ = false;
  finishedEmitting_ = false;
}

// Particles left alive keep moving and ageing, because Step does that work before it looks at
// playing_.
void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  finishedEmitting_ = true;
  if (clear) particles_.clear();
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

// Pausing is checked here and not in Step, so a paused system freezes in the frame loop but can
// still be advanced by Step or Simulate.
void ParticleSystem::Update() {
  if (paused_) return;
  Step(static_cast<float>(Time::deltaTime()));
}

// Restarts a system that has stopped and run empty; one that still has particles just continues.
// For 0.05 s it takes a step of 1/30 s and then one of about 1/60 s.
void ParticleSystem::Simulate(float seconds) {
  if (!playing_ && particles_.empty()) Play();
  while (seconds > 0) {
    const float dt = std::min(seconds, 1.0f / 30.0f);
    Step(dt);
    seconds -= dt;
  }
}

void ParticleSystem::EmitOne(const glm::mat4& toWorld) {
  // Tested before any random draw, so a refused particle leaves the generator's sequence
  // untouched. A negative maxParticles acts as 0.
  if (static_cast<int>(particles_.size()) >= std::clamp(maxParticles, 0, kMaxParticles)) return;
  Particle p;
  glm::vec3 pos(0), dir(0, 1, 0);
  switch (shape) {
    case Shape::Cone: {
      // A point on the disc (x, z plane of the object), the direction
      // leaning outwards by up to shapeAngle at the rim.
      const float a = 2 * std::numbers::pi_v<float> * Random();
      // The square root spreads points evenly over the disc's area: a draw of 0.25 gives r = 0.5,
      // and a quarter of the area does lie within half the radius.
      const float r = std::sqrt(Random());
      pos = glm::vec3(std::cos(a) * r * shapeRadius, 0, std::sin(a) * r * shapeRadius);
      // With shapeAngle 25, a point at r = 0.5 leans 12.5 degrees. The clamp stops directions from
      // turning below the disc.
      const float lean = glm::radians(std::clamp(shapeAngle, 0.0f, 90.0f)) * r;
      // This vector has length 1, so the start speed is not changed by the lean.
      dir = glm::vec3(std::cos(a) * std::sin(lean), std::cos(lean), std::sin(a) * std::sin(lean));
      break;
    }
    case Shape::Sphere: {
      // A uniform height together with a uniform angle gives directions spread evenly over the
      // sphere, without crowding at the poles.
      const float z = 2 * Random() - 1, a = 2 * std::numbers::pi_v<float> * Random();
      const float s = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = glm::vec3(s * std::cos(a), s * std::sin(a), z);
      // The cube root does for volume what the square root does for the disc: a draw of 0.125
      // lands at half the radius.
      pos = dir * (shapeRadius * std::cbrt(Random()));
      break;
    }
    case Shape::Box:
      // Subtracting 0.5 centres the box on the object, so a size of 2 spans -1 to 1.
      pos = glm::vec3((Random() - 0.5f) * shapeBoxSize.x, (Random() - 0.5f) * shapeBoxSize.y,
                      (Random() - 0.5f) * shapeBoxSize.z);
      break;
  }
  // The lower bound keeps the division by lifetime in Prepare away from zero.
  p.lifetime = std::max(0.001f, Range(startLifetime));
  const float speed = Range(startSpeed);
  p.size = std::max(0.0f, Range(startSize));
  p.color = startColor;
  p.velocity = dir * speed;
  p.position = pos;
  if (simulationSpace == SimulationSpace::World) {
    // With w = 1 the point takes the object's translation; the velocity below uses w = 0 and takes
    // just rotation and scale.
    p.position = glm::vec3(toWorld * glm::vec4(pos, 1));
    p.velocity = glm::vec3(toWorld * glm::vec4(p.velocity, 0));
  }
  particles_.push_back(p);
}

// Works whether or not the system is playing, still within the particle cap. A zero or negative n
// emits nothing.
void ParticleSystem::Emit(int n) {
  const glm::mat4 m = transform() ? transform()->localToWorldMatrix() : glm::mat4(1);
  for (int i = 0; i < n; ++i) EmitOne(m);
}

void ParticleSystem::Step(float dt) {
  if (dt <= 0) return;
  // Move and age what is alive.
  glm::vec3 g(0, -kGravity * gravityModifier, 0);
  if (simulationSpace == SimulationSpace::Local && transform()) {
    // Gravity pulls along world -y, whatever the object's rotation and scale.
    g = glm::vec3(glm::inverse(transform()->localToWorldMatrix()) * glm::vec4(g, 0));
  }
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity is updated before position, so the new velocity already counts in this step's
    // movement.
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  // Runs before emission, so expired particles free their places under the cap and new ones begin
  // at age 0, unmoved until the next step.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!playing_ || finishedEmitting_) return;
  float emitTime = dt;
  if (delayLeft_ > 0) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0) return;
    // Time left over once the delay ends goes to emission: with 0.01 s of delay left and dt =
    // 0.03, 0.02 s is emitted.
    emitTime = -delayLeft_;
    delayLeft_ = 0;
  }
  const glm::mat4 m = transform() ? transform()->localToWorldMatrix() : glm::mat4(1);
  const float dur = std::max(0.001f, duration);
  while (emitTime > 0) {
    // Splits the step at the cycle's end. With duration 5, time_ 4.99 and 0.03 s to emit, 0.01 s
    // finishes this cycle and 0.02 s starts the next.
    const float step = std::min(emitTime, dur - time_);
    const float t1 = time_ + step;
    // Keeps the fraction of a particle between steps: at 10 per second and steps of 0.04 s the
    // carry goes 0.4, 0.8, 1.2, then one is emitted and 0.2 remains.
    emitCarry_ += std::max(0.0f, rateOverTime) * step;
    while (emitCarry_ >= 1) {
      EmitOne(m);
      emitCarry_ -= 1;
    }
    // Each burst fires once per cycle, in the step that reaches its time.
    burstFired_.resize(bursts.size(), false);
    for (size_t i = 0; i < bursts.size(); ++i) {
      // A burst at time 0 fires in the cycle's first step.
      if (burstFired_[i] || bursts[i].x > t1) continue;
      burstFired_[i] = true;
      // The count is truncated, so 2.9 emits 2.
      for (int k = 0; k < static_cast<int>(bursts[i].y); ++k) EmitOne(m);
    }
    time_ = t1;
    emitTime -= step;
    if (time_ >= dur) {
      if (!loop) {
        finishedEmitting_ = true;
        playing_ = false;
        return;
      }
      time_ = 0;
      // Clearing the flags lets the bursts fire again in the new cycle.
      burstFired_.assign(bursts.size(), false);
    }
  }
}

// Returns false when nothing is visible, leaving out untouched.
bool ParticleSystem::Prepare(RenderBounds& out) {
  quads_.clear();
  if (particles_.empty() || !transform()) return false;
  const glm::mat4 m = simulationSpace == SimulationSpace::Local ? transform()->localToWorldMatrix() : glm::mat4(1);
  // Size follows the object's x scale alone, since a quad has a single half extent.
  const float scale = simulationSpace == SimulationSpace::Local ? glm::length(glm::vec3(m[0])) : 1.0f;
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (const Particle& p : particles_) {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    float size = p.size * scale;
    // With the range (1, 0), a particle a quarter through its life is drawn at 0.75 of its size.
    if (sizeOverLifetime) size *= sizeOverLifetimeRange.x + (sizeOverLifetimeRange.y - sizeOverLifetimeRange.x) * t;
    Color c = p.color;
    if (colorOverLifetime) {
      const Color k = Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t);
      c = Color{c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
    }
    // Skipping invisible particles also keeps them from widening the bounds.
    if (size <= 0 || c.a <= 0) continue;
    const glm::vec2 w = glm::vec2(m * glm::vec4(p.position, 1));
    quads_.push_back({w, size * 0.5f, c});
    lo = glm::min(lo, w - size * 0.5f);
    hi = glm::max(hi, w + size * 0.5f);
  }
  if (quads_.empty()) return false;
  out.min = lo;
  out.max = hi;
  out.z = transform()->position().z;
  const auto& tex = texture_ ? texture_ : DefaultTexture();
  // Doubling the ID frees the lowest bit for the blend mode: ID 7 gives 14, or 15 when additive,
  // so the two modes never share a key for one texture.
  out.batchKey = static_cast<uint32_t>(tex->GetInstanceID()) * 2u + (material_->blendMode() == BlendMode::Additive ? 1u : 0u);
  return true;
}

void ParticleSystem::Render(RenderContext& ctx) {
  if (!ctx.batch || !ctx.view || quads_.empty()) return;
  Texture& tex = texture_ ? *texture_ : *DefaultTexture();
  SDL_Texture* t = tex.deviceTexture();
  if (!t) return;
  const CameraView& v = *ctx.view;
  const SDL_Rect src{0, 0, tex.width(), tex.height()};
  const Color& mc = material_->color();
  for (const Quad& q : quads_) {
    // Two opposite corners are projected and the other two reuse their coordinates, so quads stay
    // upright on the screen.
    const glm::vec2 a = v.ToPixels(q.center + glm::vec2(-q.half, q.half));
    const glm::vec2 b = v.ToPixels(q.center + glm::vec2(q.half, -q.half));
    const std::array<glm::vec2, 4> px = {a, glm::vec2(b.x, a.y), b, glm::vec2(a.x, b.y)};
    const Color c{q.color.r * mc.r, q.color.g * mc.g, q.color.b * mc.b, q.color.a * mc.a};
    ctx.batch->DrawQuad(t, tex.width(), tex.height(), src, px, SDL_Color{c.R8(), c.G8(), c.B8(), c.A8()},
                        material_->blendMode());
  }
}

// Texture and material are registered through their setters, so a null material becomes the
// default one and Prepare and Render can use material_ without a check.
ORV_TYPE(ParticleSystem, Renderer) {
  type.Enum<ParticleSystem::Shape>("ParticleSystemShapeType", {{"Cone", ParticleSystem::Shape::Cone},
                                                               {"Sphere", ParticleSystem::Shape::Sphere},
                                                               {"Box", ParticleSystem::Shape::Box}})
      .Enum<ParticleSystem::SimulationSpace>("ParticleSystemSimulationSpace",
                                             {{"Local", ParticleSystem::SimulationSpace::Local},
                                              {"World", ParticleSystem::SimulationSpace::World}})
      .Field("duration", &ParticleSystem::duration)
      .Doc("Seconds of one emission cycle.")
      .Field("loop", &ParticleSystem::loop)
      .Doc("Starts the cycle again at its end.")
      .Field("startDelay", &ParticleSystem::startDelay)
      .Doc("Seconds before the first cycle starts.")
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Doc("Seconds a particle lives: a range (x to y).")
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Doc("Speed at birth in world units per second: a range (x to y).")
      .Field("startSize", &ParticleSystem::startSize)
      .Doc("Size at birth in world units: a range (x to y).")
      .Field("startColor", &ParticleSystem::startColor)
      .Doc("Colour at birth.")
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Doc("Gravity along world -y, times 9.81 units per second squared.")
      .Field("simulationSpace", &ParticleSystem::simulationSpace)
      .Doc("Local: particles move with the object; World: they stay where emitted.")
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Doc("Most particles alive at once.")
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Doc("Plays when the object first becomes active.")
      .Field("randomSeed", &ParticleSystem::randomSeed)
      .Doc("Seed of the random values, taken at every Play.")
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Doc("Particles emitted per second.")
      .Field("bursts", &ParticleSystem::bursts)
      .Doc("Bursts: (time in the cycle, count) pairs.")
      .Field("shape", &ParticleSystem::shape)
      .Doc("Where particles start: Cone, Sphere or Box.")
      .Field("shapeAngle", &ParticleSystem::shapeAngle)
      .Doc("Opening of the cone in degrees.")
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Doc("Radius of the cone's disc or of the sphere.")
      .Field("shapeBoxSize", &ParticleSystem::shapeBoxSize)
      .Doc("Size of the box.")
      .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
      .Doc("Scales the size over each particle's life.")
      .Field("sizeOverLifetimeRange", &ParticleSystem::sizeOverLifetimeRange)
      .Doc("Size multiplier at birth (x) and at death (y).")
      .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
      .Doc("Tints the colour over each particle's life.")
      .Field("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart)
      .Doc("Tint at birth.")
      .Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd)
      .Doc("Tint at death.")
      .Asset("texture", "Texture", &ParticleSystem::texture, &ParticleSystem::setTexture)
      .Asset("material", "Material", &ParticleSystem::material, &ParticleSystem::setMaterial);
}

}  // namespace orv::engine
