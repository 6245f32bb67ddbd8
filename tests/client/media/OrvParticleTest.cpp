// SPDX-License-Identifier: MIT
// OrvParticle: plays from templates, layers, lifetimes, stop forms, the
// switch and the template cache's release rules.
#include "client/media/OrvParticle.h"

#include <gtest/gtest.h>

#include "client/core/ProjectSetting.h"
#include "client/resources/OrvResource.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

using namespace orv;
using engine::GameObject;

namespace {

// A template: a root with one system, and an inactive child with a longer one.
const char* kTemplate = R"({"objects": [
  {"id": 1, "parent": 0, "fields": {"name": "Sparkle"},
   "components": [{"id": 2, "type": "ParticleSystem", "fields": {"duration": 1.0, "loop": false}}]},
  {"id": 3, "parent": 1, "fields": {"name": "Late", "activeSelf": false},
   "components": [{"id": 4, "type": "ParticleSystem", "fields": {"duration": 1.0, "startDelay": 0.5}}]}]})";

// A fresh object per call, so cache entries filled from here do not share one template and
// releasing one leaves the others alone.
std::shared_ptr<engine::ObjectTemplate> Template() { return std::make_shared<engine::ObjectTemplate>("t", kTemplate); }

class OrvParticleTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    OrvResource::WasUpdated = true;
    OrvResource::initialized = true;
    OrvResource::instance();
  }
  // `n` templates cached, last used `idle` seconds ago (real time).
  void Cache(int n, float idle, int firstId = 1000) {
    // Both maps are filled together because release is decided by last-use time. The time is
    // back-dated from the current clock: at 100 s, an `idle` of 21 stores 79. Advance the clock
    // past `idle` first, or the stored time is negative.
    for (int i = 0; i < n; ++i) {
      OrvParticle::particleCache[static_cast<uint16_t>(firstId + i)] = Template();
      OrvParticle::particleCacheTime[static_cast<uint16_t>(firstId + i)] =
          static_cast<float>(engine::Time::realtimeSinceStartup()) - idle;
    }
  }
  static size_t Live(uint16_t id) { return OrvParticle::particleTable[id].size(); }
};

TEST_F(OrvParticleTest, ATemplateFromItsBundleIsCachedAndAOneShotLivesAsLongAsItsLongestSystem) {
  EXPECT_EQ(OrvParticle::AssetName(12), "Particle_00012");
  EXPECT_EQ(OrvParticle::BundleName(12), "particle/particle_00012");
  engine::BundleWriter w;
  const std::string t = kTemplate;
  w.Add("Particle_00012.prefab.json", engine::AssetType::ObjectTemplate, {t.begin(), t.end()});
  const auto bytes = w.ToBytes();
  // Nothing is put in the cache here, so Play has to find this file by its bundle name under the
  // persistent folder.
  test::WriteFile(folders().persistent() / OrvParticle::BundleName(12), std::string(bytes.begin(), bytes.end()));

  OrvParticle::Play(12);
  // Loading takes time, so the effect is waited for. The assertion also guards the [0] on the next
  // line.
  ASSERT_TRUE(pump([] { return Live(12) == 1; }));
  OrvParticle* fx = OrvParticle::particleTable[12][0];
  EXPECT_EQ(fx->gameObject()->name(), "Particle_00012");
  EXPECT_EQ(fx->transform()->parent(), OrvParticle::particleRoot()->transform());
  EXPECT_EQ(fx->gameObject()->layer(), ProjectSetting::Layer_Role);
  EXPECT_EQ(fx->transform()->GetChild(0)->gameObject()->layer(), ProjectSetting::Layer_Role);
  EXPECT_TRUE(OrvParticle::particleCache.count(12));

  // The handle turns false once the object is destroyed, while `fx` would be left dangling by
  // then.
  engine::Handle<GameObject> go = fx->gameObject();
  // A frame is 1/30 s. The root's own system ends after 30 frames, so being alive at 40 proves
  // that the child counts. At 50 frames (1.67 s) the 1.5 s are over.
  runFrames(40);  // 1.33 s: the inactive child's 0.5 + 1 s still counts
  EXPECT_TRUE(go);
  runFrames(10);
  EXPECT_FALSE(go);
  EXPECT_EQ(Live(12), 0u);
}

TEST_F(OrvParticleTest, LayersParentsAndTransformsOfAPlay) {
  // With the template already cached, the plays take effect at once and the test needs no pump.
  OrvParticle::particleCache[5] = Template();
  auto* parent = GameObject::Create("ui");
  parent->setLayer(5);
  // No layer is given, so the effect takes the parent's layer 5. glm::quat takes w first, which
  // makes this the identity rotation.
  OrvParticle::PlayLoop(5, parent->transform(), glm::vec3(1, 2, 0), glm::quat(1, 0, 0, 0));
  OrvParticle::PlayLoopLayer(5, parent->transform(), 3);  // a given layer ends on the Role layer
  OrvParticle::PlayLoopScaled(5, parent->transform(), glm::vec3(2));
  ASSERT_EQ(Live(5), 3u);
  const auto& l = OrvParticle::particleTable[5];
  EXPECT_EQ(l[0]->gameObject()->layer(), 5);
  EXPECT_EQ(l[0]->transform()->localPosition(), glm::vec3(1, 2, 0));
  EXPECT_EQ(l[1]->gameObject()->layer(), ProjectSetting::Layer_Role);
  EXPECT_EQ(l[2]->transform()->localScale(), glm::vec3(2));
  // 3.33 s, more than twice the 1.5 s that a one-shot of this template lives.
  runFrames(100);  // looping: they stay
  EXPECT_EQ(Live(5), 3u);
}

TEST_F(OrvParticleTest, StopFormsAndTheSwitch) {
  OrvParticle::particleCache[1] = Template();
  OrvParticle::particleCache[2] = Template();
  auto* a = GameObject::Create("a");
  auto* b = GameObject::Create("b");
  OrvParticle::PlayLoop(1, a->transform());
  OrvParticle::PlayLoop(1, b->transform());
  OrvParticle::PlayLoop(2, a->transform());
  // With a transform, only the effect under that parent stops. The survivor must be the one under
  // `b`.
  OrvParticle::Stop(1, a->transform());
  ASSERT_EQ(Live(1), 1u);
  EXPECT_EQ(OrvParticle::particleTable[1][0]->transform()->parent(), b->transform());
  OrvParticle::Stop(2);
  EXPECT_EQ(Live(2), 0u);

  // Switching off does two things: it stops what is live, and it makes later unforced plays do
  // nothing.
  OrvParticle::SwitchParticle(false);
  EXPECT_EQ(Live(1), 0u);
  OrvParticle::Play(1, a->transform());
  EXPECT_EQ(Live(1), 0u);
  OrvParticle::Play(1, a->transform(), true);  // forced
  EXPECT_EQ(Live(1), 1u);
  // The table drops a stopped effect at once, but the child count of `a` is read only after frames
  // have run. Three effects were put under `a` in total, and just the forced one may remain.
  runFrames(2);
  EXPECT_EQ(a->transform()->childCount(), 1);  // the stopped ones are gone
}

// The cases bracket the idle limit on both sides: between 19 and 21 s for 30 to 50 templates, 9
// and 11 s for 51 to 80, 4 and 5.5 s for 81 to 100, and 0.5 and 1.5 s above 100. With 29 templates
// even 500 s idle releases nothing.
TEST_F(OrvParticleTest, IdleLimitsShrinkAsTheCacheGrows) {
  struct Case {
    int total;
    float idle;
    bool released;
  };
  // Keeps `now - idle` positive for the 500 s case. The function takes the time of last use, not
  // the idle seconds.
  clock().Advance(1000);
  const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
  for (const Case& c : {Case{29, 500, false}, Case{30, 21, true}, Case{50, 19, false}, Case{51, 11, true},
                        Case{80, 9, false}, Case{81, 5.5f, true}, Case{100, 4, false}, Case{101, 1.5f, true},
                        Case{120, 0.5f, false}})
    EXPECT_EQ(OrvParticle::DetermineReleaseParticle(c.total, now - c.idle), c.released) << c.total << " " << c.idle;
}

TEST_F(OrvParticleTest, APlayThatFillsTheCacheReleasesIdleTemplatesOncePerFrame) {
  clock().Advance(100);
  runFrames(1);  // LastCleanFrame starts at 0: frame 0 counts as having had its release
  // The two groups sit on either side of the 20-second region, and their id ranges must not
  // overlap or the counts below would be off.
  Cache(15, 21, 1000);
  Cache(15, 19, 2000);
  OrvParticle::particleCache[7] = Template();
  OrvParticle::Play(7);  // 31 cached: the 21-second ones go
  EXPECT_EQ(OrvParticle::particleCache.size(), 16u);
  EXPECT_FALSE(OrvParticle::particleCache.count(1000));
  EXPECT_TRUE(OrvParticle::particleCache.count(2000));
  EXPECT_EQ(OrvParticle::unloadedParticleCache, 15);

  Cache(20, 25, 3000);
  OrvParticle::Play(7);  // the same frame: no second release
  EXPECT_EQ(OrvParticle::particleCache.size(), 36u);
  // A new frame allows the next release. The 25-second group goes, while the 2000s have aged only
  // to about 19.03 s and stay: 15 of them plus template 7 make 16.
  runFrames(1);
  OrvParticle::Play(7);
  EXPECT_EQ(OrvParticle::particleCache.size(), 16u);
  EXPECT_EQ(OrvParticle::unloadedParticleCache, 0);  // 35 released: a sweep ran and the count restarted
  EXPECT_EQ(Live(7), 3u);  // live effects are untouched

  // 120 more on top of 16 puts the cache in the strictest band, where 1.5 s is too long. Template
  // 7 stays because it is the one just played.
  Cache(120, 1.5f, 5000);
  runFrames(1);
  OrvParticle::Play(7);
  EXPECT_EQ(OrvParticle::particleCache.size(), 1u);  // over 100: idle over a second goes
}

TEST_F(OrvParticleTest, ATweenedEffectTravelsThroughItsPathOverItsLifetime) {
  OrvParticle::particleCache[3] = Template();
  OrvParticle::PlayTween(3, nullptr, glm::vec3(0), {glm::vec3(3, 0, 0), glm::vec3(3, 3, 0)});
  OrvParticle* fx = OrvParticle::particleTable[3][0];
  // Speed is even along the path length, so 0.733 / 1.5 * 6 = 2.93 units, still on the first leg.
  runFrames(22);  // 0.73 s of 1.5 s: half the length (3 of 6 units) reached
  EXPECT_NEAR(fx->transform()->localPosition().x, 2.93f, 0.1f);
  // 44 frames give 5.87 of 6 units, so y is 2.87. One more frame would reach the 1.5 s lifetime,
  // after which `fx` must not be read.
  runFrames(22);
  EXPECT_NEAR(fx->transform()->localPosition().y, 2.86f, 0.15f);
}

class OrvParticleScriptTest : public test::LuaStateTest {};

TEST_F(OrvParticleScriptTest, ScriptsPlayStopAndSwitch) {
  OrvParticle::particleCache[4] = Template();
  // Four plays but three children, since the one given a bare position has no parent. Each Lua
  // overload is told apart by its argument types.
  Run(R"(
    local p = GameObject.New('holder')
    OrvParticle.PlayLoop(4, p.transform)
    OrvParticle.Play(4, p.transform, Vector3(1, 0, 0))
    OrvParticle.Play(4, Vector3(0, 1, 0), Quaternion.identity)
    OrvParticle.PlayTween(4, p.transform, Vector3(0, 0, 0), { Vector3(1, 1, 0), Vector3(2, 0, 0) })
    assert(p.transform.childCount == 3)
    assert(OrvParticle.cacheCount == 1 and OrvParticle.enableParticle)
    OrvParticle.Stop(4, p.transform)
    OrvParticle.SwitchParticle(false)
    OrvParticle.Play(4)
    OrvParticle.Play(4, p.transform, true)
    assert(not OrvParticle.DetermineReleaseParticle(10, 0))
    OrvParticle.ReleaseAllCache()
    assert(OrvParticle.cacheCount == 0)
  )");
  // Only the forced play is left: the switch cleared the parentless effect and blocked the plain
  // Play. Emptying the cache did not end the live effect.
  EXPECT_EQ(OrvParticle::particleTable[4].size(), 1u);
}

}  // namespace
