// SPDX-License-Identifier: MIT
// What the task scheduler costs on top of the routines it drives.
//
// Both benchmarks run 10,000 concurrent routines of the same body (kSteps
// steps, each handing back "next frame") from creation to their end:
//   Scheduler: Coroutines::Start for each, then engine frames until every
//              task has ended (the engine resumes the driving routines, they
//              step the tasks, the tasks end, notify and leave the list).
//   PlainLoop: the same routines created and resumed with MoveNext, one pass
//              over all of them per "frame", until every one is done.
// At the end the program prints Scheduler / PlainLoop as the overhead ratio.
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

// Console output plus the ratio of the two, measured in this run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // One figure per benchmark: the median when repetitions are asked for.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Iteration && !medians_.count(r.run_name.function_name))
        times_[r.run_name.function_name] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times_[r.run_name.function_name] = r.GetAdjustedRealTime();
        medians_.insert(r.run_name.function_name);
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
