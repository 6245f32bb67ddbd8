// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "support/TestEngine.h"

namespace orv::engine {
namespace {

// Easing curves, single tweens, paths and sequences are checked here against a clock that moves
// exactly 0.1 s per frame. A test makes a tween through Tweens, which registers it with the
// TweenManager; each frame then advances it and calls its setter, and the lambdas record what
// arrived. With the fixed step a duration converts straight into frames, so 0.5 s is five of them.
// The returned shared pointers let a test ask about a tween after it has ended.
class TweenTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setFrameSeconds(0.1);
  }
};

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int e = 0; e < kEaseCount; ++e) {
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0), 0, 1e-5) << e;
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 1), 1, 1e-5) << e;
  }
  struct Case { Ease ease; float t, want; };
  // Unset behaves as OutQuad: 1 - 0.5² = 0.75. InOutCubic at 0.25 is 4 x 0.25³ = 0.0625. The time
  // of 2 shows that input past the end is clamped to 1.
  for (const Case c : {Case{Ease::Linear, 0.5f, 0.5f}, Case{Ease::InQuad, 0.5f, 0.25f}, Case{Ease::OutQuad, 0.5f, 0.75f},
                       Case{Ease::Unset, 0.5f, 0.75f}, Case{Ease::InOutCubic, 0.25f, 0.0625f},
                       Case{Ease::InCubic, 2.0f, 1.0f}, Case{Ease::OutBounce, 0.5f, 0.765625f}})
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.want, 1e-4) << static_cast<int>(c.ease) << " at " << c.t;
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);  // back eases overshoot
}

TEST_F(TweenTest, ValueTweenFollowsTheClockWaitsItsDelayAndCompletesOnce) {
  std::vector<float> seen;
  int completed = 0;
  auto t = Tweens::To(0.f, 10.f, 0.5, [&](float v) { seen.push_back(v); });
  t->SetEase(Ease::Linear).SetDelay(0.2).OnComplete([&] { ++completed; });
  runFrames(2);  // the delay
  EXPECT_TRUE(seen.empty());
  runFrames(1);
  ASSERT_EQ(seen.size(), 1u);
  // One frame past the delay is 0.1 of 0.5 s, a fifth of the way to 10.
  EXPECT_NEAR(seen.back(), 2.0f, 1e-3);
  runFrames(4);
  EXPECT_NEAR(seen.back(), 10.0f, 1e-4);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t->IsActive());
  EXPECT_TRUE(t->IsDestroyed());  // script handles read nil
  // Further frames must not complete it again.
  runFrames(3);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, LoopTypes) {
  struct Case { LoopType type; std::vector<float> want; };
  for (const Case& c : {Case{LoopType::Restart, {5, 10, 5, 10}}, Case{LoopType::Yoyo, {5, 10, 5, 0}},
                        Case{LoopType::Incremental, {5, 10, 15, 20}}}) {
    std::vector<float> seen;
    // Each pass lasts two frames, so Restart gives 5, 10 and again 5, 10. The frame that ends a
    // pass reports its end value, not the start of the next. Yoyo runs the second pass backwards
    // and Incremental continues from 10 up to 20.
    Tweens::To(0.f, 10.f, 0.2, [&](float v) { seen.push_back(v); })->SetEase(Ease::Linear).SetLoops(2, c.type);
    // Two frames more than the loops need; the count of four below shows that the setter is not
    // called after the end.
    runFrames(6);
    ASSERT_EQ(seen.size(), 4u) << static_cast<int>(c.type);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(seen[i], c.want[i], 1e-3) << static_cast<int>(c.type) << " #" << i;
  }
}

TEST_F(TweenTest, PathGivesEachLegAnEqualShareOfTheDuration) {
  glm::vec3 at{};
  // The first point is the start, the list holds the stops. Four legs share 2 s, which makes 0.5 s
  // for each.
  Tweens::Path({0, 0, 0}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 2.0, [&](glm::vec3 v) { at = v; })
      ->SetEase(Ease::Linear);
  runFrames(5);  // 0.5 s: the end of the first leg
  EXPECT_NEAR(at.x, 1, 1e-4);
  EXPECT_NEAR(at.y, 0, 1e-4);
  runFrames(2);  // 0.7 s: 40 % into the second leg
  EXPECT_NEAR(at.x, 1, 1e-4);
  EXPECT_NEAR(at.y, 0.4f, 1e-4);
  runFrames(8);  // 1.5 s
  EXPECT_NEAR(at.x, 0, 1e-4);
  EXPECT_NEAR(at.y, 1, 1e-4);
}

TEST_F(TweenTest, SequencePlacesAppendJoinIntervalAndCallbacks) {
  std::vector<std::string> events;
  float a = 0, b = 0;
  auto s = Tweens::NewSequence();
  auto ta = Tweens::To(0.f, 1.f, 0.2, [&](float v) { a = v; });
  ta->SetEase(Ease::Linear).OnComplete([&] { events.push_back("a done"); });
  auto tb = Tweens::To(0.f, 1.f, 0.4, [&](float v) { b = v; });
  tb->SetEase(Ease::Linear);
  // Join starts tb together with ta. The interval begins when the longer of the two ends, at 0.4
  // s, so the callback lands at 0.6 s.
  s->Append(ta).Join(tb).AppendInterval(0.2).AppendCallback([&] { events.push_back("callback"); });
  s->OnComplete([&] { events.push_back("sequence done"); });
  EXPECT_EQ(TweenManager::ActiveCount(), 1);  // the children play through the sequence
  EXPECT_NEAR(s->duration(), 0.6, 1e-9);
  runFrames(1);
  EXPECT_NEAR(a, 0.5f, 1e-4);
  EXPECT_NEAR(b, 0.25f, 1e-4);
  // At 0.3 s the shorter child has finished and reported, while the other is at 0.3 / 0.4 = 0.75.
  runFrames(2);
  EXPECT_NEAR(a, 1.0f, 1e-4);
  EXPECT_NEAR(b, 0.75f, 1e-4);
  EXPECT_EQ(events, std::vector<std::string>{"a done"});
  runFrames(3);
  // The callback sits at the very end and still has to run before the sequence reports itself
  // done.
  EXPECT_EQ(events, (std::vector<std::string>{"a done", "callback", "sequence done"}));
  EXPECT_FALSE(s->IsActive());
}

TEST_F(TweenTest, KillCompleteJumpsToTheEndAndADestroyedTargetEndsItsTweens) {
  auto* go = GameObject::Create("Panel");
  int completed = 0;
  auto t = Tweens::Scale(go->transform(), {2, 2, 2}, 1.0);
  t->OnComplete([&] { ++completed; });
  runFrames(2);
  EXPECT_GT(go->transform()->localScale().x, 1.0f);
  // Passing true applies the end value and calls OnComplete at once, without waiting for a frame.
  t->Kill(true);
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 2.0f);
  EXPECT_EQ(completed, 1);
  t->Kill(true);  // killed already: nothing
  EXPECT_EQ(completed, 1);

  auto m = Tweens::Move(go->transform(), {5, 0, 0}, 1.0);
  m->OnComplete([&] { ++completed; });
  runFrames(1);
  // A destroyed target ends the tween without completing it, so the count stays at 1.
  engine().Destroy(go);
  runFrames(2);
  EXPECT_FALSE(m->IsActive());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, CallbacksMayKillAndStartTweensWhileTheListIsWalked) {
  std::shared_ptr<Tween> other;
  int ticks = 0, later = 0;
  other = Tweens::To(0.f, 1.f, 5.0, [&](float) { ++ticks; });
  // A tween without a setter acts as a timer. At 0.1 s it completes in the first frame, so its
  // callback changes the list while that list is being walked.
  Tweens::To(0.f, 1.f, 0.1, nullptr)->OnComplete([&] {
    other->Kill();
    Tweens::To(0.f, 1.f, 0.1, [&](float) { ++later; });
  });
  runFrames(1);
  EXPECT_FALSE(other->IsActive());
  EXPECT_EQ(later, 0);  // a tween made during the walk plays from the next frame
  runFrames(1);
  // The new tween lasts a single frame, hence exactly one call.
  EXPECT_EQ(later, 1);
}

}  // namespace
}  // namespace orv::engine
