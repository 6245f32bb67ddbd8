// SPDX-License-Identifier: MIT
#include "client/core/Coroutines.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "support/TestEngine.h"

using namespace orv;
using orv::engine::LogLevel;
using orv::engine::Routine;
using orv::engine::Time;
using orv::engine::WaitForSeconds;
using Cause = Coroutines::ENotifyCause;

namespace {

class CoroutinesTest : public orv::test::EngineTest {
 protected:
  // Records every notification by task, and whether the task was still
  // listed when notified (it is notified first, then unlisted).
  CoroutineNotify Recorder() {
    return [this](const Coroutines::CoroutineInfoPtr& info, Cause cause) {
      causes[info.get()].push_back(cause);
      listedWhenNotified[info.get()].push_back(Coroutines::Exist(info));
    };
  }
  std::map<const CoroutineInfo*, std::vector<Cause>> causes;
  std::map<const CoroutineInfo*, std::vector<bool>> listedWhenNotified;
};

Routine Forever() {
  for (;;) co_yield nullptr;
}

Routine Steps(int n, int* done = nullptr) {
  for (int i = 0; i < n; ++i) co_yield nullptr;
  if (done) ++*done;
}

TEST_F(CoroutinesTest, InstanceIsOneComponentOnAnObjectNamedCoroutines) {
  Coroutines* c = Coroutines::instance();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->gameObject()->name(), "Coroutines");
  EXPECT_EQ(Coroutines::instance(), c);
  EXPECT_EQ(engine::GameObject::Find("Coroutines"), c->gameObject());
  engine().UnloadScene();
  runFrames(1);
  EXPECT_EQ(Coroutines::instance(), c) << "the scheduler survives a scene change";
}

TEST_F(CoroutinesTest, The129thTaskGrowsTheListTo256AndEarlierHandlesStayValid) {
  std::vector<Coroutines::CoroutineInfoPtr> tasks;
  for (int i = 0; i < 128; ++i) tasks.push_back(Coroutines::Start(Forever()));
  EXPECT_EQ(Coroutines::instance()->coroutineList.capacity, 128);
  tasks.push_back(Coroutines::Start(Forever()));
  const auto& list = Coroutines::instance()->coroutineList;
  EXPECT_EQ(list.capacity, 256);
  EXPECT_EQ(static_cast<int>(list.coroutineInfos.size()), 256);
  EXPECT_EQ(Coroutines::coroutineCount(), 129);
  for (int i = 0; i < 129; ++i) {
    EXPECT_TRUE(Coroutines::Exist(tasks[i])) << i;
    EXPECT_EQ(tasks[i]->index, i);
  }
  runFrames(2);
  for (const auto& t : tasks) EXPECT_TRUE(t->IsRunning());
}

TEST(CoroutineListTest, SwapRemovalMovesTheLastIntoTheSlotAndIgnoresUnlistedRecords) {
  Coroutines::CoroutineList list(2);
  std::vector<Coroutines::CoroutineInfoPtr> r;
  for (int i = 0; i < 4; ++i) {
    r.push_back(std::make_shared<CoroutineInfo>());
    list.Add(r.back());
  }
  EXPECT_EQ(list.capacity, 2 + Coroutines::CAPACITY_ADD_SIZE);
  list.Remove(r[1]);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(r[1]->index, -1);
  EXPECT_EQ(list.coroutineInfos[1], r[3]);
  EXPECT_EQ(r[3]->index, 1);
  EXPECT_EQ(list.coroutineInfos[3], nullptr);

  list.Remove(r[1]);  // already removed
  EXPECT_EQ(list.count, 3);

  // A record listed elsewhere at the same position is not this list's.
  auto stranger = std::make_shared<CoroutineInfo>();
  stranger->index = 0;
  EXPECT_FALSE(list.Exist(stranger));
  list.Remove(stranger);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.coroutineInfos[0], r[0]);
  stranger->index = 1000;
  EXPECT_FALSE(list.Exist(stranger));

  // The last listed record: its slot is cleared and it ends up unlisted.
  list.Remove(r[2]);
  EXPECT_EQ(r[2]->index, -1);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.coroutineInfos[2], nullptr);
  for (int i = 0; i < list.count; ++i) EXPECT_EQ(list.coroutineInfos[i]->index, i);
}

TEST_F(CoroutinesTest, TasksEndWithOkAreNotifiedOnceAndUnlisted) {
  int done = 0;
  auto a = Coroutines::Start(Steps(0, &done), Recorder());  // ends inside Start
  auto b = Coroutines::Start(Steps(3, &done), Recorder());
  EXPECT_TRUE(a->ended);
  EXPECT_FALSE(Coroutines::Exist(a));
  EXPECT_EQ(causes[a.get()], (std::vector<Cause>{Cause::Ok}));
  EXPECT_EQ(Coroutines::coroutineCount(), 1);
  runFrames(3);
  EXPECT_TRUE(b->ended);
  EXPECT_EQ(causes[b.get()], (std::vector<Cause>{Cause::Ok}));
  EXPECT_EQ(Coroutines::coroutineCount(), 0);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(listedWhenNotified[a.get()], (std::vector<bool>{true}));
  EXPECT_EQ(listedWhenNotified[b.get()], (std::vector<bool>{true}));
  EXPECT_EQ(b->elapsedTime(), 0.0);
  EXPECT_EQ(b->PendingTime(), 0.0);
}

TEST_F(CoroutinesTest, StopLeavesEndedTasksAloneAndWaitsForAnEngineWait) {
  auto ended = Coroutines::Start(Steps(0));
  ASSERT_TRUE(ended->ended);
  Coroutines::StopCoroutine();
  EXPECT_FALSE(ended->stopped);

  int owner = 0, other = 0;
  auto waiting = Coroutines::Start(
      []() -> Routine {
        co_yield WaitForSeconds{1.0};
        ADD_FAILURE() << "a stopped task must not be stepped again";
      }(),
      Recorder(), &owner);
  auto unowned = Coroutines::Start(Forever(), Recorder(), &other);
  runFrames(1);
  Coroutines::StopCoroutine(&owner);
  EXPECT_TRUE(waiting->stopped);
  EXPECT_FALSE(unowned->stopped);
  runFrames(10);  // a third of a second: the wait is not over
  EXPECT_FALSE(waiting->ended);
  EXPECT_TRUE(Coroutines::Exist(waiting));
  ASSERT_TRUE(runUntil([&] { return waiting->ended; }, 40));
  EXPECT_GE(Time::time(), 1.0);
  EXPECT_EQ(causes[waiting.get()], (std::vector<Cause>{Cause::Break}));
  EXPECT_TRUE(waiting->coroutine.IsDone());
  EXPECT_TRUE(unowned->IsRunning());

  Coroutines::StopCoroutine();
  runFrames(1);
  EXPECT_EQ(causes[unowned.get()], (std::vector<Cause>{Cause::Break}));
  EXPECT_EQ(Coroutines::coroutineCount(), 0);
}

TEST_F(CoroutinesTest, TimeOutOfZeroOrLessNeverFiresAndAPositiveOneEndsTheTask) {
  struct Case {
    double timeOut;
    Cause expected;
  };
  const Case cases[] = {{0.0, Cause::Ok}, {-1.0, Cause::Ok}, {0.51, Cause::TimeOut}};
  std::vector<Coroutines::CoroutineInfoPtr> tasks;
  for (const Case& c : cases) tasks.push_back(Coroutines::Start(Steps(45), Recorder(), c.timeOut));  // 1.5 s of steps
  EXPECT_EQ(tasks[0]->timeout, 0.0);
  EXPECT_EQ(tasks[1]->timeout, 0.0);
  EXPECT_DOUBLE_EQ(tasks[2]->timeout, 0.51);
  // Ends at the first resumption after the deadline: frame 16 is the first with time > 0.51.
  runFrames(15);
  EXPECT_FALSE(tasks[2]->ended);
  runFrames(1);
  EXPECT_TRUE(tasks[2]->ended);
  runFrames(40);
  for (size_t i = 0; i < tasks.size(); ++i) {
    EXPECT_EQ(causes[tasks[i].get()], (std::vector<Cause>{cases[i].expected})) << i;
  }
}

TEST_F(CoroutinesTest, ErrorInTheThirdStepEndsThatTaskOnlyAndNotificationErrorsAreSwallowed) {
  int steps = 0;
  auto failing = Coroutines::Start(
      [](int& n) -> Routine {
        ++n;
        co_yield nullptr;
        ++n;
        co_yield nullptr;
        ++n;
        throw std::runtime_error("broken third step");
      }(steps),
      Recorder());
  auto healthy = Coroutines::Start(Steps(5), [this](const Coroutines::CoroutineInfoPtr& info, Cause cause) {
    causes[info.get()].push_back(cause);
    throw std::runtime_error("notification failed");
  });
  runFrames(2);
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(failing->ended);
  EXPECT_EQ(failing->errorMessage, "broken third step");
  EXPECT_EQ(causes[failing.get()], (std::vector<Cause>{Cause::Error}));
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "broken third step"));
  EXPECT_FALSE(Coroutines::Exist(failing));
  EXPECT_TRUE(healthy->IsRunning());

  runFrames(4);
  EXPECT_EQ(causes[healthy.get()], (std::vector<Cause>{Cause::Ok}));
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "notification failed"));
  EXPECT_FALSE(Coroutines::Exist(healthy)) << "a failing notification still unlists the task";
}

TEST_F(CoroutinesTest, SchedulerNotificationServesTasksWithoutTheirOwn) {
  std::vector<Cause> global;
  Coroutines::SetNotifyHandler([&](const Coroutines::CoroutineInfoPtr&, Cause c) { global.push_back(c); });
  Coroutines::Start(Steps(0));
  Coroutines::Start(Steps(0), Recorder());
  EXPECT_EQ(global, (std::vector<Cause>{Cause::Ok}));
}

Routine Level(std::vector<std::string>& trace, int depth) {
  const std::string name = "L" + std::to_string(depth);
  trace.push_back(name + "a@" + std::to_string(Time::frameCount()));
  if (depth < 3) co_yield Level(trace, depth + 1);
  trace.push_back(name + "b@" + std::to_string(Time::frameCount()));
  co_yield nullptr;
  trace.push_back(name + "c@" + std::to_string(Time::frameCount()));
}

TEST_F(CoroutinesTest, NestedRoutinesThreeDeepRunInnermostFirst) {
  std::vector<std::string> trace;
  runFrames(1);
  auto task = Coroutines::Start(Level(trace, 1), Recorder());
  ASSERT_TRUE(runUntil([&] { return task->ended; }, 20));
  // A nested routine's first step runs a frame after the step that handed it
  // back; the outer one resumes a frame after the nested one's last step.
  EXPECT_EQ(trace, (std::vector<std::string>{"L1a@1", "L2a@2", "L3a@3", "L3b@3", "L3c@4", "L2b@5", "L2c@6", "L1b@7",
                                             "L1c@8"}));
  EXPECT_EQ(causes[task.get()], (std::vector<Cause>{Cause::Ok}));
  EXPECT_EQ(Time::frameCount(), 8) << "ends right after the outermost's last step";
  EXPECT_TRUE(task->enumeratorStack.empty());
}

Routine ParkOn(std::shared_ptr<CoroutineEvent> ev, std::vector<std::string>& trace, std::string name, int parks) {
  for (int i = 0; i < parks; ++i) {
    co_yield ev;
    trace.push_back(name + std::to_string(i));
  }
}

TEST_F(CoroutinesTest, ContinueResumesParkedTasksInQueueOrderInsideTheCall) {
  auto ev = std::make_shared<CoroutineEvent>();
  std::vector<std::string> trace;
  auto a = Coroutines::Start(ParkOn(ev, trace, "a", 1), Recorder());
  auto b = Coroutines::Start(ParkOn(ev, trace, "b", 1), Recorder());
  EXPECT_EQ(ev->pendingCount(), 2);
  EXPECT_FALSE(a->coroutine) << "a parked task has no driving routine";
  EXPECT_TRUE(Coroutines::Exist(a));
  runFrames(3);
  EXPECT_TRUE(trace.empty());
  ev->Continue(5);
  EXPECT_EQ(trace, (std::vector<std::string>{"a0", "b0"}));
  EXPECT_TRUE(a->ended);
  EXPECT_TRUE(b->ended);
  EXPECT_EQ(ev->pendingCount(), 0);
  ev->Continue();  // nothing parked: nothing happens
  EXPECT_EQ(Coroutines::coroutineCount(), 0);
}

TEST_F(CoroutinesTest, ContinueAllResumesOnlyTheTasksParkedWhenCalled) {
  auto ev = std::make_shared<CoroutineEvent>();
  std::vector<std::string> trace;
  auto a = Coroutines::Start(ParkOn(ev, trace, "a", 3));
  auto b = Coroutines::Start(ParkOn(ev, trace, "b", 3));
  ev->ContinueAll();  // both re-park at once
  EXPECT_EQ(trace, (std::vector<std::string>{"a0", "b0"}));
  EXPECT_EQ(ev->pendingCount(), 2);
  ev->Continue();
  EXPECT_EQ(trace.back(), "a1");
  ev->ContinueAll();  // b, then a (queue order)
  EXPECT_EQ(trace, (std::vector<std::string>{"a0", "b0", "a1", "b1", "a2"}));
  EXPECT_TRUE(a->ended);
  EXPECT_FALSE(b->ended);

  // A stopped parked task ends only when continued; Clear drops without resuming.
  b->Stop();
  runFrames(2);
  EXPECT_FALSE(b->ended);
  ev->Continue();
  EXPECT_TRUE(b->ended);
  EXPECT_EQ(trace.size(), 5u);

  auto c = Coroutines::Start(ParkOn(ev, trace, "c", 1));
  ev->Clear();
  ev->ContinueAll();
  EXPECT_FALSE(c->ended);
  EXPECT_EQ(trace.size(), 5u);
}

// Counts steps per frame; each step costs `cost` seconds of real time.
Routine Costly(orv::engine::ManualClock& clock, double cost, std::vector<int>& frames) {
  for (;;) {
    frames.push_back(Time::frameCount());
    clock.Advance(cost);
    co_yield nullptr;
  }
}

int LongestGap(const std::vector<int>& frames, int lastFrame) {
  int longest = 0;
  for (size_t i = 1; i < frames.size(); ++i) longest = std::max(longest, frames[i] - frames[i - 1] - 1);
  if (!frames.empty()) longest = std::max(longest, lastFrame - frames.back());
  return longest;
}

TEST_F(CoroutinesTest, CostBudgetOffStepsEveryTaskEveryFrame) {
  const std::pair<float, float> offCases[] = {{0.0f, 0.005f}, {30.0f, 0.0f}, {-5.0f, 0.005f}, {30.0f, -1.0f}};
  for (auto [fps, cost] : offCases) {
    Coroutines::SetCostTimeLimit(30, 0.005f);
    Coroutines::SetCostTimeLimit(fps, cost);
    EXPECT_EQ(Coroutines::instance()->fpsGap, 0.0) << fps << " " << cost;
    EXPECT_EQ(Coroutines::instance()->maxCost, 0.0) << fps << " " << cost;
  }
  setFrameSeconds(0.1);  // slow frames
  std::vector<std::vector<int>> frames(5);
  for (auto& f : frames) Coroutines::Start(Costly(clock(), 0.01, f));
  const int first = Time::frameCount();
  runFrames(10);
  for (const auto& f : frames) EXPECT_EQ(static_cast<int>(f.size()), 11) << "started in frame " << first;
}

TEST_F(CoroutinesTest, CostBudgetPostponesTasksAtMostThreeTimesInARow) {
  Coroutines::SetCostTimeLimit(30, 0.005f);
  EXPECT_DOUBLE_EQ(Coroutines::instance()->fpsGap, 1.0 / 30.0);
  setFrameSeconds(0.05);  // every frame is longer than 1/30 s
  std::vector<std::vector<int>> frames(8);
  for (auto& f : frames) Coroutines::Start(Costly(clock(), 0.01, f));
  runFrames(1);  // the first tick sees the long frame
  for (auto& f : frames) f.clear();
  const int from = Time::frameCount();
  runFrames(40);
  const int last = Time::frameCount();
  int postponed = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    ASSERT_FALSE(frames[i].empty()) << i;
    EXPECT_LE(LongestGap(frames[i], last), Coroutines::MAX_DELAY_TIMES) << i;
    EXPECT_LE(frames[i].front() - from - 1, Coroutines::MAX_DELAY_TIMES) << i;
    postponed += 40 - static_cast<int>(frames[i].size());
  }
  EXPECT_EQ(frames[0].size(), 40u) << "the first task of a frame always fits in the budget";
  EXPECT_GT(postponed, 0);

  // A target the frames never miss (1 fps): the budget stays inactive.
  Coroutines::SetCostTimeLimit(1, 0.005f);
  runFrames(1);
  for (auto& f : frames) f.clear();
  runFrames(5);
  for (const auto& f : frames) EXPECT_EQ(f.size(), 5u);
}

// The second task of every frame is always over the budget. Its postponement
// count goes 0 -> 1 without a step, is redrawn at 1 and 2, and at exactly
// 3 (MAX_DELAY_TIMES) is reset to 0 with a step; the draw is random, so the
// rules are checked on every frame of a long run, which reaches 3 many times.
TEST_F(CoroutinesTest, TheBudgetResetsAPostponedTaskAtExactlyThreePostponements) {
  Coroutines::SetCostTimeLimit(30, 0.005f);
  setFrameSeconds(0.05);
  std::vector<int> first, second;
  Coroutines::Start(Costly(clock(), 0.01, first));
  auto task = Coroutines::Start(Costly(clock(), 0.01, second));
  runFrames(1);
  int resets = 0;
  for (int i = 0; i < 300; ++i) {
    const int before = task->delay;
    const size_t steps = second.size();
    runFrames(1);
    const bool stepped = second.size() > steps;
    ASSERT_LE(task->delay, Coroutines::MAX_DELAY_TIMES) << "frame " << i;
    if (before == 0) {
      EXPECT_FALSE(stepped) << "frame " << i;
      EXPECT_EQ(task->delay, 1) << "frame " << i;
    } else if (before == Coroutines::MAX_DELAY_TIMES) {
      EXPECT_TRUE(stepped) << "frame " << i;
      EXPECT_EQ(task->delay, 0) << "frame " << i;
      ++resets;
    } else {
      // Postponed (one more) or stepped (unchanged).
      EXPECT_EQ(task->delay, stepped ? before : before + 1) << "frame " << i;
    }
  }
  EXPECT_GT(resets, 0);
}

}  // namespace

namespace {
struct Flag {
  bool* alive;
  explicit Flag(bool* a) : alive(a) { *alive = true; }
  ~Flag() { *alive = false; }
};

Routine HoldsResource(bool* alive) {
  Flag f(alive);
  while (true) co_yield nullptr;
}

TEST_F(CoroutinesTest, AnEndedTaskReleasesItsRoutineWhileTheHandleIsKept) {
  bool alive = false;
  auto info = Coroutines::Start(HoldsResource(&alive));
  runFrames(2);
  EXPECT_TRUE(alive);
  info->Stop();
  runFrames(2);
  EXPECT_TRUE(info->ended);
  EXPECT_FALSE(alive) << "the routine's frame (and what it holds) is gone although `info` is still held";
}

// The driving routine steps its record without holding it: a record that goes
// while its task runs (unlisted by hand, last handle dropped) must stop that
// routine, or the next frame steps freed memory.
TEST_F(CoroutinesTest, ARecordThatGoesWhileItsTaskRunsStopsItsDrivingRoutine) {
  int steps = 0;
  auto counting = [](int* n) -> Routine {
    for (;;) {
      ++*n;
      co_yield nullptr;
    }
  };
  auto info = Coroutines::Start(counting(&steps));
  const engine::Coroutine driver = info->coroutine;
  runFrames(1);
  ASSERT_EQ(steps, 2);
  Coroutines::instance()->coroutineList.Remove(info);
  info.reset();
  EXPECT_TRUE(driver.IsDone());
  runFrames(2);
  EXPECT_EQ(steps, 2);
}
}  // namespace

// The order in which tasks resume within a frame, and against the frame's
// own calls: the scheduler drives its tasks itself, so these pin down that
// they wait and are ordered as engine routines are.
namespace {
using engine::WaitForEndOfFrame;
using engine::WaitForFixedUpdate;

// Writes the frame's calls into the trace: "F" for its first fixed step,
// "U" for Update, "L" for LateUpdate.
struct FrameProbe : engine::Component {
  std::vector<std::string>* trace = nullptr;
  std::function<void()> onUpdate;
  bool withFixed = true;
  int fixedFrame = -1;
  void FixedUpdate() override {
    if (withFixed && fixedFrame != Time::frameCount()) trace->push_back("F");
    fixedFrame = Time::frameCount();
  }
  void Update() override {
    trace->push_back("U");
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
  void LateUpdate() override { trace->push_back("L"); }
};

struct DoneOperation : engine::AsyncOperation {
  bool isDone() const override { return true; }
};

Routine Mark(std::vector<std::string>& trace, std::string name, engine::Wait first) {
  trace.push_back(name);
  co_yield std::move(first);
  trace.push_back(name + "+");
  co_yield nullptr;
  trace.push_back(name);
}

TEST_F(CoroutinesTest, TasksResumeWhereTheirWaitBelongsInTheOrderTheyWereListed) {
  std::vector<std::string> trace;
  auto* probe = engine::GameObject::Create("probe")->AddComponent<FrameProbe>();
  probe->trace = &trace;
  runFrames(1);
  trace.clear();
  Coroutines::Start(Mark(trace, "A", nullptr));
  Coroutines::Start(Mark(trace, "B", WaitForEndOfFrame{}));
  Coroutines::Start(Mark(trace, "C", WaitForFixedUpdate{}));
  Coroutines::Start(Mark(trace, "D", std::make_shared<DoneOperation>()));
  auto x = Coroutines::Start(Mark(trace, "X", nullptr), [&](const Coroutines::CoroutineInfoPtr& info, Cause) {
    trace.push_back(info->coroutine.IsDone() ? "X ended, handle done" : "X ended");
  });
  Coroutines::Start([](std::vector<std::string>& t, engine::Coroutine h) -> Routine {
    co_yield h;
    t.push_back(h.IsDone() ? "E after X" : "E too early");
  }(trace, x->coroutine));
  runFrames(2);
  // A fixed-step wait resumes after the fixed step, an end-of-frame wait
  // after LateUpdate, the rest after Update. A task that comes back from
  // another point joins the end (C, then B). A task's handle reads as done
  // after its notification, and a task listed after it that waits on the
  // handle resumes in the same pass.
  EXPECT_EQ(trace, (std::vector<std::string>{"A", "B", "C", "D", "X",                                        //
                                             "F", "C+", "U", "A+", "D+", "X+", "L", "B+",                   //
                                             "F", "U", "A", "D", "X", "X ended", "E after X", "C", "B", "L"}))
      << ::testing::PrintToString(trace);
}

TEST_F(CoroutinesTest, ATaskIsNotResumedByThePassDuringWhichItJoined) {
  std::vector<std::string> trace;
  auto* probe = engine::GameObject::Create("probe")->AddComponent<FrameProbe>();
  probe->trace = &trace;
  probe->withFixed = false;
  // The first task of all, started in Update: its operation is over, so it
  // resumes in this very frame.
  probe->onUpdate = [&] { Coroutines::Start(Mark(trace, "U-started", std::make_shared<DoneOperation>())); };
  runFrames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"U", "U-started", "U-started+", "L"}));
  trace.clear();
  // Started by a task's step, in the pass: its operation is over as well,
  // but the pass it joined during does not resume it.
  Coroutines::Start([](std::vector<std::string>& t) -> Routine {
    co_yield nullptr;
    Coroutines::Start(Mark(t, "inner", std::make_shared<DoneOperation>()));
  }(trace));
  runFrames(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"U", "U-started", "inner", "L", "U", "inner+", "L"}));
}

TEST_F(CoroutinesTest, DeactivatingTheSchedulerInAStepEndsTheDrivingOfEveryTask) {
  std::map<std::string, int> steps;
  auto counting = [](int& n, bool deactivate) -> Routine {
    for (;;) {
      if (++n == 2 && deactivate) Coroutines::instance()->gameObject()->SetActive(false);
      co_yield nullptr;
    }
  };
  auto a = Coroutines::Start(counting(steps["a"], false));
  auto b = Coroutines::Start(counting(steps["b"], true));
  auto c = Coroutines::Start(counting(steps["c"], false));
  runFrames(3);
  EXPECT_EQ(steps, (std::map<std::string, int>{{"a", 2}, {"b", 2}, {"c", 1}})) << "c comes after b in that pass";
  for (const auto& t : {a, b, c}) {
    EXPECT_TRUE(t->coroutine.IsDone());
    EXPECT_FALSE(t->ended);
    EXPECT_TRUE(Coroutines::Exist(t)) << "they stay listed";
  }
  Coroutines::instance()->gameObject()->SetActive(true);
  auto d = Coroutines::Start(counting(steps["d"], false));
  runFrames(2);
  EXPECT_EQ(steps["d"], 3);
  EXPECT_EQ(steps["a"] + steps["b"] + steps["c"], 5);
}
}  // namespace
