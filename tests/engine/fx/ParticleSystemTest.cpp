// SPDX-License-Identifier: MIT
// The particle system: emission, lifetime, shapes, simulation space and
// drawing, all on the manual clock (30 frames a second).
#include "engine/fx/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/gfx/GfxTestEngine.h"

using namespace orv::engine;

namespace {

// Drives particle systems frame by frame and checks how many particles live, where they are and
// which way they move. Most cases get their system from Make, then either let time pass with
// runFrames or spawn at once with Emit, which needs no frame. Cases that count Emit's particles or
// check their placement set the rate to zero, so nothing else adds any. The drawing case needs a
// camera and pixels, so it has its own fixture and builds its object by hand in the same
// inactive-then-active order.
class ParticleSystemTest : public orv::test::EngineTest {
 protected:
  // The object is inactive before the component is added, so setup fills in every field before the
  // system first becomes active.
  ParticleSystem* Make(std::function<void(ParticleSystem&)> setup) {
    auto* go = GameObject::Create("fx");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    setup(*ps);
    go->SetActive(true);
    return ps;
  }
};

TEST_F(ParticleSystemTest, RateBurstsLifetimeAndTheEndOfAOneShotCycle) {
  auto* ps = Make([](ParticleSystem& p) {
    p.duration = 1;
    p.loop = false;
    p.rateOverTime = 10;
    p.bursts = {{0.5f, 5}};
    // Equal ends turn the random range into a fixed 0.6 s, which makes the counts below exact.
    p.startLifetime = {0.6f, 0.6f};
  });
  // At 10 a second the first particle comes at 0.1 s, not at 0, so 0.4 s gives 4.
  runFrames(12);  // 0.4 s
  EXPECT_EQ(ps->particleCount(), 4);
  runFrames(3);  // 0.5 s: the burst
  EXPECT_EQ(ps->particleCount(), 5 + 5);
  runFrames(8);  // 0.77 s: the first particle (born at 0.1 s) has died
  EXPECT_EQ(ps->particleCount(), 6 + 5);  // born 0.2..0.7 s, and the burst
  runFrames(7);   // 1.0 s: the cycle ends, nothing new
  // Emission is over, yet particles born late in the cycle keep the system alive.
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->IsAlive());
  // Now at 1.67 s: a particle born at 1.0 s has died by 1.6 s.
  runFrames(20);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSystemTest, StartDelayLoopingBurstsAndTheParticleCap) {
  auto* ps = Make([](ParticleSystem& p) {
    p.duration = 0.5f;
    p.startDelay = 1;
    p.rateOverTime = 0;
    p.bursts = {{0, 3}};
    // No particle dies during the test, so only the cap can hold the count down.
    p.startLifetime = {10, 10};
    p.maxParticles = 7;
  });
  runFrames(29);
  EXPECT_EQ(ps->particleCount(), 0);  // still in the delay
  runFrames(2);
  EXPECT_EQ(ps->particleCount(), 3);
  runFrames(15);  // the next cycle's burst
  EXPECT_EQ(ps->particleCount(), 6);
  // Frame 61 is past the third cycle's burst, which would make 9; only one of its three particles
  // fits under 7.
  runFrames(15);
  EXPECT_EQ(ps->particleCount(), 7);  // capped
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticlesAndGravityPullsDown) {
  auto setup = [](ParticleSystem& p) {
    p.rateOverTime = 30;
    p.startSpeed = {1, 3};
    p.startLifetime = {5, 5};
    p.gravityModifier = 1;
    p.randomSeed = 42;
  };
  auto* a = Make(setup);
  auto* b = Make(setup);
  runFrames(30);
  // Must stop the test on a mismatch, because the loop indexes b by a's count.
  ASSERT_EQ(a->particleCount(), b->particleCount());
  for (int i = 0; i < a->particleCount(); ++i) EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
  EXPECT_NE(a->particles()[0].position, a->particles()[1].position);
  // The first particle left upwards at 1..3 units/s and is falling after a second.
  EXPECT_LT(a->particles()[0].velocity.y, 0.0f);
}

TEST_F(ParticleSystemTest, ShapesPlaceAndAimTheirParticles) {
  struct Case {
    ParticleSystem::Shape shape;
    std::function<bool(const ParticleSystem::Particle&)> ok;
  };
  const Case cases[] = {
      {ParticleSystem::Shape::Cone,
       [](const auto& p) {
         // The cosine of the angle between the velocity and straight up; within 30 degrees it is
         // at least about 0.866.
         const float up = p.velocity.y / glm::length(p.velocity);
         return std::abs(p.position.y) < 1e-5f && glm::length(glm::vec2(p.position.x, p.position.z)) <= 2.0f + 1e-4f &&
                up >= std::cos(glm::radians(30.0f)) - 1e-4f;
       }},
      {ParticleSystem::Shape::Sphere,
       [](const auto& p) {
         // Particles must fly outwards. One born at the very centre has no outward direction, so
         // it is let through.
         return glm::length(p.position) <= 2.0f + 1e-4f &&
                (glm::length(p.position) < 1e-4f || glm::dot(p.position, p.velocity) > 0);
       }},
      {ParticleSystem::Shape::Box,
       [](const auto& p) {
         // The box is centred on the object, so a 3 x 1 x 1 box reaches 1.5, 0.5 and 0.5 each way.
         return std::abs(p.position.x) <= 1.5f && std::abs(p.position.y) <= 0.5f && std::abs(p.position.z) <= 0.5f &&
                p.velocity.x == 0 && p.velocity.y > 0;
       }},
  };
  for (const Case& c : cases) {
    auto* ps = Make([&](ParticleSystem& p) {
      p.shape = c.shape;
      p.shapeRadius = 2;
      p.shapeAngle = 30;
      p.shapeBoxSize = {3, 1, 1};
      p.rateOverTime = 0;
      p.startSpeed = {1, 1};
    });
    ps->Emit(200);
    for (const auto& p : ps->particles()) ASSERT_TRUE(c.ok(p)) << static_cast<int>(c.shape);
  }
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheirObjectAndWorldOnesStay) {
  for (auto space : {ParticleSystem::SimulationSpace::Local, ParticleSystem::SimulationSpace::World}) {
    auto* ps = Make([&](ParticleSystem& p) {
      p.simulationSpace = space;
      p.rateOverTime = 0;
      p.startSpeed = {0, 0};
      p.shape = ParticleSystem::Shape::Box;
      // An empty box and zero speed leave the particle exactly where the object stood when it was
      // emitted.
      p.shapeBoxSize = {0, 0, 0};
    });
    ps->transform()->setPosition({1, 0, 0});
    ps->Emit(1);
    ps->transform()->setPosition({5, 0, 0});
    RenderBounds b;
    ASSERT_TRUE(ps->Prepare(b));
    // With a single particle the middle of the bounds is its position: 5 if it moved along, 1 if
    // it stayed.
    EXPECT_FLOAT_EQ((b.min.x + b.max.x) / 2, space == ParticleSystem::SimulationSpace::Local ? 5.0f : 1.0f);
  }
}

class ParticleDrawTest : public orv::test::GfxTestEngine {};

TEST_F(ParticleDrawTest, AdditiveSparklesFadeAndShrinkOverTheirLives) {
  auto* go = GameObject::Create("sparkles");
  go->SetActive(false);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->rateOverTime = 20;
  ps->bursts = {{0, 12}};
  ps->startLifetime = {1.2f, 1.8f};
  ps->startSpeed = {2.5f, 4.0f};
  ps->startSize = {0.4f, 0.8f};
  ps->startColor = Color{1.0f, 0.85f, 0.3f, 1};
  ps->gravityModifier = 0.2f;
  ps->shape = ParticleSystem::Shape::Cone;
  ps->shapeAngle = 35;
  ps->shapeRadius = 0.3f;
  ps->sizeOverLifetime = true;
  ps->colorOverLifetime = true;
  ps->colorOverLifetimeEnd = Color{1, 0.3f, 0.6f, 0};
  ps->setMaterial(Material::Additive());
  go->transform()->setPosition({0, -2, 0});
  go->SetActive(true);
  // 0.67 s in, below the shortest lifetime of 1.2 s, so the opening burst is still in the picture.
  runFrames(20);
  const auto img = Draw();
  EXPECT_TRUE(orv::test::MatchesGolden(img, "engine/fx/golden/sparkles.png"));
  // Above the emitter it is bright; far to the side it is the background.
  const auto side = Px(img, 5, 110);
  // The background is 20 in red, so this leaves a little room above it.
  EXPECT_LT(side[0], 40);
  int bright = 0;
  // The emitter at (0, -2) is pixel (80, 100); this block covers one unit to each side and four
  // units up.
  for (int y = 20; y < 100; ++y)
    for (int x = 60; x < 100; ++x) bright += Px(img, x, y)[0] > 150;
  EXPECT_GT(bright, 50);
}

}  // namespace
