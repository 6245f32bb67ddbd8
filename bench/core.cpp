// SPDX-License-Identifier: MIT
// What the task scheduler costs on top of the routines it drives.
//
// Both benchmarks run 10,000 concurrent routines of the same body (kSteps
// steps, each handing back "next frame") from creation to their end:
//   Scheduler: Coroutines::Start for each, then engine frames until every
//              task has ended (the scheduler's routine steps its tasks from
//              its array once a frame, the tasks end, notify and leave the
//              list).
//   PlainLoop: the same routines created and resumed with MoveNext, one pass
//              over all of them per "frame", until every one is done.
// At the end the program prints Scheduler / PlainLoop as the overhead ratio.
// The machine may be busy: compare the two interleaved, with repetitions
// (--benchmark_repetitions=10 --benchmark_enable_random_interleaving=true).
// glibc's heap trimming moves the reference (its routines' frames are freed
// at the top of the heap each iteration); measure also without it:
// GLIBC_TUNABLES=glibc.malloc.trim_threshold=1073741824.
//
// Engine core, each with its reference in the same run:
//   SetActiveOwnedRoutines/n: SetActive(false) on a parent of n children,
//              each child with a component running a routine (the routines
//              are stopped by their owners); n = 500, 2,000, 4,000 shows
//              whether it grows linearly.
//   SetActiveNoRoutines/n: the same tree without routines (the reference:
//              what deactivation costs anyway).
//   PositionDepth9: Transform::position() of a transform with nine
//              ancestors, nothing having moved since the last read.
//   LocalPositionRead: Transform::localPosition(), a plain member read (the
//              reference).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/core/Coroutines.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using orv::Coroutines;
using orv::engine::Routine;

namespace {

constexpr int kTasks = 10000;
constexpr int kSteps = 10;

Routine Work(int steps, long* sink) {
  for (int i = 0; i < steps; ++i) {
    ++*sink;
    co_yield nullptr;
  }
}

void BM_Scheduler(benchmark::State& state) {
  orv::engine::Log::SetConsole(false);
  auto clock = std::make_shared<orv::engine::ManualClock>();
  orv::engine::Time::SetClock(clock);
  orv::engine::Engine engine;
  Coroutines::instance();
  clock->Advance(1.0 / 30);
  engine.RunFrame();  // the scheduler's own Start
  long sink = 0;
  int ended = 0;
  const Coroutines::CoroutineNotify count = [&ended](const Coroutines::CoroutineInfoPtr&, Coroutines::ENotifyCause) {
    ++ended;
  };
  for (auto _ : state) {
    ended = 0;
    for (int i = 0; i < kTasks; ++i) Coroutines::Start(Work(kSteps, &sink), count);
    while (Coroutines::coroutineCount() > 0) {
      clock->Advance(1.0 / 30);
      engine.RunFrame();
    }
    if (ended != kTasks) state.SkipWithError("not every task ended");
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * kTasks * kSteps);
  orv::engine::Time::SetClock(nullptr);
}

void BM_PlainLoop(benchmark::State& state) {
  long sink = 0;
  std::vector<Routine> routines;
  routines.reserve(kTasks);
  for (auto _ : state) {
    for (int i = 0; i < kTasks; ++i) routines.push_back(Work(kSteps, &sink));
    size_t alive = routines.size();
    while (alive > 0) {
      alive = 0;
      for (Routine& r : routines) {
        if (r.done()) continue;
        if (r.MoveNext()) ++alive;
      }
    }
    routines.clear();
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * kTasks * kSteps);
}

BENCHMARK(BM_Scheduler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

Routine Forever(long* sink) {
  while (true) {
    ++*sink;
    co_yield nullptr;
  }
}

// Deactivates a parent of `n` children; with `routines`, each child's
// component runs a routine. Only SetActive(false) is timed.
void SetActiveTree(benchmark::State& state, bool routines) {
  orv::engine::Log::SetConsole(false);
  auto clock = std::make_shared<orv::engine::ManualClock>();
  orv::engine::Time::SetClock(clock);
  const int n = static_cast<int>(state.range(0));
  long sink = 0;
  {
    orv::engine::Engine engine;
    for (auto _ : state) {
      state.PauseTiming();
      auto* parent = orv::engine::GameObject::Create("parent");
      for (int i = 0; i < n; ++i) {
        auto* child = orv::engine::GameObject::Create("child");
        child->transform()->SetParent(parent->transform(), false);
        auto* c = child->AddComponent<orv::engine::Component>();
        if (routines) c->StartCoroutine(Forever(&sink));
      }
      state.ResumeTiming();
      parent->SetActive(false);
      state.PauseTiming();
      engine.Destroy(parent);
      clock->Advance(1.0 / 30);
      engine.RunFrame();  // carries out the destruction and sweeps the stopped routines
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(sink);
  orv::engine::Time::SetClock(nullptr);
}
void BM_SetActiveOwnedRoutines(benchmark::State& state) { SetActiveTree(state, true); }
void BM_SetActiveNoRoutines(benchmark::State& state) { SetActiveTree(state, false); }
BENCHMARK(BM_SetActiveOwnedRoutines)->Arg(500)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetActiveNoRoutines)->Arg(500)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// A chain of ten transforms, each offset, turned and scaled; the last has
// nine ancestors.
template <class Read>
void ReadAtDepth9(benchmark::State& state, Read read) {
  orv::engine::Log::SetConsole(false);
  orv::engine::Engine engine;
  orv::engine::Transform* t = nullptr;
  for (int i = 0; i < 10; ++i) {
    auto* next = orv::engine::GameObject::Create("t")->transform();
    if (t) next->SetParent(t, false);
    next->setLocalPosition({1.0f, 0.5f, 0.0f});
    next->setLocalRotation(glm::angleAxis(0.1f * static_cast<float>(i), glm::vec3(0, 0, 1)));
    next->setLocalScale({1.1f, 1.0f, 1.0f});
    t = next;
  }
  for (auto _ : state) {
    glm::vec3 p = read(*t);
    benchmark::DoNotOptimize(p);
  }
}
void BM_PositionDepth9(benchmark::State& state) {
  ReadAtDepth9(state, [](const orv::engine::Transform& t) { return t.position(); });
}
void BM_LocalPositionRead(benchmark::State& state) {
  ReadAtDepth9(state, [](const orv::engine::Transform& t) { return t.localPosition(); });
}
BENCHMARK(BM_PositionDepth9);
BENCHMARK(BM_LocalPositionRead);

// Console output plus the ratio of the two, measured in this run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // One figure per benchmark: the median when repetitions are asked for.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string key = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      if (r.run_type == Run::RT_Iteration && !medians_.count(key)) times_[key] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times_[key] = r.GetAdjustedRealTime();
        medians_.insert(key);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto s = times_.find("BM_Scheduler"), p = times_.find("BM_PlainLoop");
    if (s != times_.end() && p != times_.end() && p->second > 0)
      std::printf("scheduler overhead: Scheduler / PlainLoop = %.2f (%d tasks x %d steps)\n", s->second / p->second,
                  kTasks, kSteps);
    for (const char* n : {"500", "2000", "4000"}) {
      auto a = times_.find(std::string("BM_SetActiveOwnedRoutines/") + n);
      auto b = times_.find(std::string("BM_SetActiveNoRoutines/") + n);
      if (a != times_.end() && b != times_.end())
        std::printf("SetActive(false), %s children with a routine each: %.3f ms (without routines: %.3f ms)\n", n,
                    a->second, b->second);
    }
    auto d = times_.find("BM_PositionDepth9"), l = times_.find("BM_LocalPositionRead");
    if (d != times_.end() && l != times_.end())
      std::printf("Transform.position at depth 9, nothing moved: %.2f ns (localPosition read: %.2f ns)\n", d->second,
                  l->second);
  }

 private:
  std::map<std::string, double> times_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
