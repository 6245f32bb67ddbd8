// SPDX-License-Identifier: MIT
// The one way other threads hand work to the engine: a locked queue of
// closures, drained on the main thread once per frame, right after the clock
// has advanced and before the frame hooks (step 2 of docs/FRAME.md). A
// worker thread (a web worker, an audio device callback, an SDK's callback
// thread) posts a closure; the closure runs on the main thread, where it may
// touch engine objects, start routines or call scripts.
//
//   MainThreadQueue::Post([result = std::move(result), handle] {
//     if (auto* o = handle.get()) o->Deliver(result);   // main thread
//   });
//
// Closures run in the order they were posted; one posted while the queue is
// being drained (by a closure or by another thread) runs in the next frame.
// An exception from a closure is written to the log and the next one runs.
// Closures still queued when the process ends are dropped without running.
//
// Also here: which thread is the main thread (the one that created the
// engine), and ORV_ASSERT_MAIN_THREAD(), which debug builds check at the
// engine's entry points and where scripts are entered.
#pragma once

#include <cassert>
#include <cstddef>
#include <functional>

namespace orv::engine {

class MainThreadQueue {
 public:
  using Work = std::function<void()>;
  // Any thread. [in] work: run once on the main thread; empty work is ignored.
  static void Post(Work work);
  // Main thread (the engine calls it each frame). Runs what was queued
  // before the call; returns how many closures ran.
  static size_t Drain();
  // Any thread: closures waiting.
  static size_t pending();

  // The calling thread becomes the main thread (the engine's constructor).
  static void MarkMainThread();
  // True on the main thread, and before any thread has been marked.
  static bool IsMainThread();
};

}  // namespace orv::engine

#ifdef NDEBUG
#define ORV_ASSERT_MAIN_THREAD() ((void)0)
#else
#define ORV_ASSERT_MAIN_THREAD() \
  assert(::orv::engine::MainThreadQueue::IsMainThread() && "engine and scripts are used from the main thread only")
#endif
