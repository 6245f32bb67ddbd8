// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "support/TestEngine.h"

using namespace orv::engine;

namespace {

// Steps coroutines by whole frames on a test clock and checks in which frame, and at which point
// of it, each kind of wait resumes. The routines report through references to the test's locals,
// so those locals must outlive them. StartCoroutine runs the first step at once, which is why step
// counts here are one higher than the number of frames run. Further tests cover routines stopped
// through their owner, step functions with a shared context, and the time values that the clock
// feeds.
class RoutineTest : public orv::test::EngineTest {};

Routine Counter(std::vector<int>& frames, int steps) {
  for (int i = 0; i < steps; ++i) {
    frames.push_back(Time::frameCount());
    co_yield nullptr;
  }
  // The negative sign marks the end of the routine. Started in frame 1 with two steps, it gives 1,
  // 2, -3.
  frames.push_back(-Time::frameCount());
}

TEST_F(RoutineTest, FirstStepRunsAtStartThenOncePerFrame) {
  std::vector<int> frames;
  runFrames(1);
  Coroutine c = engine().StartCoroutine(Counter(frames, 2));
  EXPECT_EQ(frames, (std::vector<int>{1}));
  runFrames(2);
  EXPECT_EQ(frames, (std::vector<int>{1, 2, -3}));
  EXPECT_TRUE(c.IsDone());
}

TEST_F(RoutineTest, EnumeratorSurfacesExceptionAtTheStepThatThrew) {
  // The routine is stepped by hand, without the engine, and runs nothing until the first MoveNext.
  // The lambda captures nothing because the closure is gone after this statement while the
  // coroutine lives on; the lambdas below take what they need as parameters for the same reason.
  auto r = []() -> Routine {
    co_yield nullptr;
    co_yield nullptr;
    throw std::runtime_error("third step");
  }();
  EXPECT_TRUE(r.MoveNext());
  EXPECT_TRUE(r.MoveNext());
  EXPECT_THROW(r.MoveNext(), std::runtime_error);
  EXPECT_FALSE(r.MoveNext());
}

Routine Nested(std::vector<std::string>& log, bool& flag) {
  log.push_back("nested-start");
  co_yield nullptr;
  // Set only after a suspended frame, so the outer routine sees true only if it waited for this
  // one to finish.
  flag = true;
  log.push_back("nested-end");
}

Routine Waits(std::vector<std::string>& log) {
  co_yield WaitForSeconds{0.1};
  log.push_back("seconds@" + std::to_string(Time::frameCount()));
  co_yield WaitForFixedUpdate{};
  log.push_back(std::string("fixed:") + (Time::inFixedTimeStep() ? "in" : "out"));
  co_yield WaitForEndOfFrame{};
  log.push_back("eof");
  bool flag = false;
  co_yield Nested(log, flag);
  log.push_back(flag ? "after-nested" : "nested-not-done");
}

TEST_F(RoutineTest, WaitKindsResumeAtTheirPointOfTheFrame) {
  std::vector<std::string> log;
  setFrameSeconds(0.05);
  runFrames(1);  // frame 1, time 0.05
  engine().StartCoroutine(Waits(log));
  runFrames(1);
  EXPECT_TRUE(log.empty());
  // The wait began at time 0.05 and is due at 0.15: frame 2 reaches only 0.10, frame 3 gets there.
  // Frame 3's fixed steps are already over by then, so the fixed wait falls into frame 4.
  runFrames(1);  // frame 3: time 0.15
  EXPECT_EQ(log, (std::vector<std::string>{"seconds@3"}));
  runFrames(1);
  // Frame 4 passes through three waits: a fixed step, the end of the frame, then the nested
  // routine, whose first step runs without waiting for another frame.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[1], "fixed:in");
  EXPECT_EQ(log[2], "eof");
  EXPECT_EQ(log[3], "nested-start");
  runFrames(3);
  EXPECT_EQ(log.back(), "after-nested");
}

TEST_F(RoutineTest, OwnedRoutineStopsWithItsComponent) {
  int steps = 0;
  auto* go = GameObject::Create("owner");
  auto* comp = go->AddComponent<Component>();
  comp->StartCoroutine([](int& n) -> Routine {
    while (true) {
      ++n;
      co_yield nullptr;
    }
  }(steps));
  runFrames(2);
  // One step at the start and one for each of the two frames.
  EXPECT_EQ(steps, 3);
  engine().Destroy(go);
  runFrames(3);
  EXPECT_EQ(steps, 4) << "one more step in the frame of the destroy, none after";
  EXPECT_EQ(engine().routines().count(), 0u);
}

Routine Forever(int& n) {
  while (true) {
    ++n;
    co_yield nullptr;
  }
}

Routine ForeverNesting(int& outer, int& inner) {
  ++outer;
  // The outer routine stays suspended here for good, since the inner one never ends.
  co_yield Forever(inner);
}

TEST_F(RoutineTest, DeactivationStopsTheOwnersRoutinesAndNoOtherOnes) {
  auto* parent = GameObject::Create("parent");
  std::vector<int> steps(3, 0);
  int nestedOuter = 0, nestedInner = 0, bystander = 0;
  for (int i = 0; i < 3; ++i) {
    auto* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<Component>()->StartCoroutine(Forever(steps[static_cast<size_t>(i)]));
  }
  // This gives the first child a second routine, so stopping by owner has to deal with more than
  // one per component.
  parent->transform()->GetChild(0)->gameObject()->GetComponent<Component>()->StartCoroutine(
      ForeverNesting(nestedOuter, nestedInner));
  GameObject::Create("other")->AddComponent<Component>()->StartCoroutine(Forever(bystander));
  runFrames(2);
  EXPECT_EQ(steps, (std::vector<int>{3, 3, 3}));
  EXPECT_EQ(nestedInner, 3);
  // Only the parent is switched off; the children that own the routines become inactive through
  // it.
  parent->SetActive(false);
  runFrames(3);
  EXPECT_EQ(steps, (std::vector<int>{3, 3, 3})) << "stopped at once, no further step";
  EXPECT_EQ(nestedInner, 3) << "a nested routine stops with the routine that waits for it";
  EXPECT_EQ(bystander, 6);
  parent->SetActive(true);
  runFrames(1);
  EXPECT_EQ(steps, (std::vector<int>{3, 3, 3})) << "reactivating does not restart them";
  // The bystander's routine is the one left.
  EXPECT_EQ(engine().routines().count(), 1u);
}

TEST_F(RoutineTest, FixedStepWaitsResumeOncePerFixedStep) {
  int fixed = 0, frames = 0;
  auto fixedLoop = [](int& n) -> Routine {
    while (true) {
      // The wait comes before the count, so the step at the start adds nothing and n matches the
      // engine's own count of fixed steps.
      co_yield WaitForFixedUpdate{};
      ++n;
    }
  };
  engine().StartCoroutine(fixedLoop(fixed));
  engine().StartCoroutine(Forever(frames));
  setFrameSeconds(0.05);  // 2 or 3 fixed steps of 0.02 s per frame
  runFrames(4);
  EXPECT_EQ(fixed, static_cast<int>(engine().fixedStepCount()));
  EXPECT_EQ(frames, 5);
}

// A step function driving a counter held by a context object.
struct StepCounter {
  int steps = 0;
  int limit = 3;
  bool throwAt2 = false;
};
bool CountStep(Component*, const std::shared_ptr<void>& context, Wait& next) {
  auto& c = *static_cast<StepCounter*>(context.get());
  // Counted before the throw, so a failing second call still leaves steps at 2.
  ++c.steps;
  if (c.throwAt2 && c.steps == 2) throw std::runtime_error("step two");
  next = nullptr;
  // False ends the routine: with a limit of 3 the third call is the last.
  return c.steps < c.limit;
}

TEST_F(RoutineTest, StepFunctionsRunLikeRoutinesAndEndWithTheirContext) {
  auto* comp = GameObject::Create("owner")->AddComponent<Component>();
  auto ends = std::make_shared<StepCounter>();
  Coroutine a = comp->StartCoroutine(RoutineStep{&CountStep, ends});
  auto dropped = std::make_shared<StepCounter>();
  // Far more than the frames run here, so this routine can end only through the loss of its
  // context.
  dropped->limit = 100;
  Coroutine b = comp->StartCoroutine(RoutineStep{&CountStep, dropped});
  auto throws = std::make_shared<StepCounter>();
  throws->limit = 100;
  throws->throwAt2 = true;
  Coroutine c = comp->StartCoroutine(RoutineStep{&CountStep, throws});
  EXPECT_EQ(ends->steps, 1) << "the first step runs at once";
  runFrames(1);
  // A weak pointer taken before the reset shows afterwards that the routine does not keep the
  // context alive.
  std::weak_ptr<StepCounter> gone = dropped;
  dropped.reset();  // the context goes: the routine ends without another call
  runFrames(3);
  EXPECT_EQ(ends->steps, 3);
  EXPECT_TRUE(a.IsDone());
  EXPECT_TRUE(b.IsDone());
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(throws->steps, 2);
  EXPECT_TRUE(c.IsDone());
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "step two"));
}

struct Op : AsyncOperation {
  bool done = false;
  bool isDone() const override { return done; }
};

TEST_F(RoutineTest, WaitsForOperationAndHandle) {
  auto op = std::make_shared<Op>();
  bool resumed = false;
  // The operation is passed by value, so the coroutine holds its own share of it.
  Coroutine first = engine().StartCoroutine([](std::shared_ptr<Op> o, bool& r) -> Routine {
    co_yield o;
    r = true;
  }(op, resumed));
  bool second = false;
  engine().StartCoroutine([](Coroutine c, bool& r) -> Routine {
    co_yield c;
    r = true;
  }(first, second));
  runFrames(3);
  EXPECT_FALSE(resumed);
  op->done = true;
  runFrames(1);
  EXPECT_TRUE(resumed);
  // The second routine waits on the first one's handle and is given a further frame to notice that
  // it is done.
  runFrames(1);
  EXPECT_TRUE(second);
}

TEST_F(RoutineTest, ClockDrivesTimeValues) {
  setFrameSeconds(0.25);
  runFrames(2);
  EXPECT_DOUBLE_EQ(Time::time(), 0.5);
  EXPECT_EQ(Time::frameCount(), 2);
  // 0.5 s of game time in fixed steps of 0.02 s makes 25.
  EXPECT_EQ(engine().fixedStepCount(), 25);
  EXPECT_EQ(Time::TickCount(), 500);
  setFrameSeconds(1.0);
  runFrames(1);
  EXPECT_NEAR(Time::deltaTime(), 1.0 / 3.0, 1e-9) << "a long frame is capped";
  Stopwatch sw;
  sw.Start();
  // Moves the clock without running a frame, so the stopwatch is seen to read the clock itself and
  // not the frame time.
  clock().Advance(0.25);
  EXPECT_EQ(sw.ElapsedMilliseconds(), 250);
}

TEST(DateTimeTest, OleAutomationDate) {
  DateTime d;
  d.year = 2026;
  d.month = 1;
  d.day = 1;
  d.hour = 12;
  // The whole part counts days from 30 December 1899 and the fraction is the time of day, so noon
  // adds 0.5.
  EXPECT_DOUBLE_EQ(d.ToOADate(), 46023.5);
  DateTime epoch;
  epoch.year = 1899;
  epoch.month = 12;
  epoch.day = 30;
  EXPECT_DOUBLE_EQ(epoch.ToOADate(), 0.0);
}

}  // namespace
