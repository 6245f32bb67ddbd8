// SPDX-License-Identifier: MIT
// The particle system as scripts use it.
#include <gtest/gtest.h>

#include "support/ScriptTests.h"

using namespace orv;

namespace {

// Sets up a particle system from Lua while its object is inactive, so that activating it starts
// play with finished settings. With rateOverTime 0 the counts are exact: the burst gives 4,
// Emit(3) makes 7, and Stop(true) leaves 0. The lifetime of 2 outlasts the simulated 0.1.
class FxBindingTest : public test::LuaStateTest {};

TEST_F(FxBindingTest, ScriptsSetUpAndRunAParticleSystem) {
  Run(R"(
    local go = GameObject.New('fx')
    go:SetActive(false)
    ps = go:AddComponent('ParticleSystem')
    ps.duration = 1
    ps.loop = false
    ps.rateOverTime = 0
    ps.bursts = { Vector2(0, 4) }
    ps.startLifetime = Vector2(2, 2)
    ps.shape = 'Sphere'
    ps.simulationSpace = 'World'
    ps.material = Material.New('Sprites/Additive')
    go:SetActive(true)
    assert(ps.isPlaying, 'plays on awake')
    assert(ps.shape == 1, 'set by name, read as its number')
    ps:Simulate(0.1)
    assert(ps.particleCount == 4, ps.particleCount)
    ps:Emit(3)
    assert(ps.particleCount == 7 and ps:IsAlive())
    ps:Stop(true)
    assert(ps.particleCount == 0 and ps.isStopped)
  )");
}

}  // namespace
