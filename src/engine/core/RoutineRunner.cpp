// SPDX-License-Identifier: MIT
#include "engine/core/RoutineRunner.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Time.h"

namespace orv::engine {

namespace {
constexpr size_t kPrefetchAhead = 4;
}

RoutineRunner::Phase RoutineRunner::PhaseOf(const Wait& w) {
  switch (w.kind()) {
    case Wait::Kind::FixedUpdate: return Fixed;
    case Wait::Kind::EndOfFrame: return EndOfFrame;
    default: return Frame;
  }
}

std::shared_ptr<CoroutineState> RoutineRunner::Launch(std::shared_ptr<CoroutineState> s, Component* owner,
                                                      bool owned) {
  ORV_ASSERT_MAIN_THREAD();
  if (owner) {
    s->hasOwner = true;
    s->owner = Handle<Component>(owner);
    s->ownerPtr = owner;
  }
  Step(*s, Time::frameCount());
  if (!s->done) {
    List(s);
    if (owned && owner) owner->AddRoutine(s);
  }
  return s;
}

Coroutine RoutineRunner::Start(Routine routine, Component* owner) {
  auto s = std::make_shared<CoroutineState>();
  s->routine = std::move(routine);
  return Coroutine(Launch(std::move(s), owner, true));
}

Coroutine RoutineRunner::Start(RoutineStep stepper, Component* owner) {
  auto s = std::make_shared<CoroutineState>();
  if (stepper.unownedStep) {
    s->contextHint = stepper.unownedContext;
  } else if (auto ctx = stepper.context.lock()) {
    s->contextHint = ctx.get();
  }
  s->stepper = std::move(stepper);
  s->stepOwner = owner;
  return Coroutine(Launch(std::move(s), owner, true));
}

void RoutineRunner::Stop(const Coroutine& c) {
  auto s = c.state();
  while (s && !s->done) {
    s->done = true;
    s->stopped = true;
    s = s->child;
  }
}

void RoutineRunner::StopAll(Component* owner) {
  if (!owner) return;
  // Stopping runs no routine code, so the list cannot change under us; it is
  // taken anyway so that a routine started later starts a fresh list.
  auto owned = owner->TakeRoutines();
  for (auto& s : owned) Stop(Coroutine(s));
}

void RoutineRunner::StopEverything() {
  for (auto& list : lists_) {
    for (auto& s : list) Stop(Coroutine(s));
    list.clear();
  }
}

size_t RoutineRunner::count() const {
  size_t n = 0;
  for (const auto& list : lists_)
    for (const auto& s : list) n += s->done ? 0 : 1;
  return n;
}

void RoutineRunner::List(const std::shared_ptr<CoroutineState>& s) {
  const Phase p = PhaseOf(s->wait);
  s->list = p;
  lists_[p].push_back(s);
}

void RoutineRunner::Step(CoroutineState& state, int now) {
  CoroutineState* s = &state;
  if (s->done) return;
  bool more = false;
  try {
    if (s->stepper.unownedStep) {
      s->wait = Wait{};
      more = s->stepper.unownedStep(s->stepOwner, s->stepper.unownedContext, s->wait);
    } else if (s->stepper.step) {
      s->wait = Wait{};
      const std::shared_ptr<void> context = s->stepper.context.lock();
      more = context && s->stepper.step(s->stepOwner, context, s->wait);
    } else {
      s->wait = Wait{};
      more = s->routine.MoveNext();
    }
  } catch (const std::exception& e) {
    Log::Exception(e);
    more = false;
  } catch (...) {
    Log::Exception("unknown exception in a routine");
    more = false;
  }
  if (!more || s->done) {  // s->done: the step stopped its own routine
    s->done = true;
    s->routine = Routine{};
    s->stepper = RoutineStep{};
    s->wait = Wait{};
    if (s->hasOwner && !s->owner.expired() && !s->ownerPtr->IsDestroyed()) s->ownerPtr->RoutineEnded();
    return;
  }
  if (s->stepper.empty()) s->wait = std::move(s->routine.Current());
  s->yieldFrame = now;
  s->yieldFixedStep = fixedSteps_;
  switch (s->wait.kind()) {
    case Wait::Kind::Seconds:
    case Wait::Kind::SecondsRealtime: s->resumeAt = DeadlineOf(s->wait); break;
    case Wait::Kind::Nested: {
      // The nested routine starts now, as if started by this one, and this one
      // waits for its end. It lives through its parent (a stop of the parent
      // stops it), so it is not on the owner's list.
      Component* owner = s->hasOwner ? s->owner.get() : nullptr;
      auto child = std::make_shared<CoroutineState>();
      child->routine = std::move(s->wait.routine());  // the wait stays Nested
      s->child = Launch(std::move(child), owner, false);
      break;
    }
    default: break;
  }
}

double RoutineRunner::DeadlineOf(const Wait& w) {
  switch (w.kind()) {
    case Wait::Kind::Seconds: return Time::time() + w.seconds();
    case Wait::Kind::SecondsRealtime: return Time::realtimeSinceStartup() + w.seconds();
    default: return 0;
  }
}

bool RoutineRunner::Over(const Wait& w, Phase phase, int frame, long fixedStep, int yieldFrame, long yieldFixedStep,
                         double deadline) {
  switch (w.kind()) {
    case Wait::Kind::FixedUpdate: return phase == Fixed && fixedStep > yieldFixedStep;
    case Wait::Kind::EndOfFrame: return phase == EndOfFrame;
    case Wait::Kind::NextFrame:
    case Wait::Kind::Object: return frame > yieldFrame;
    case Wait::Kind::Seconds: return Time::time() >= deadline && frame > yieldFrame;
    case Wait::Kind::SecondsRealtime: return Time::realtimeSinceStartup() >= deadline && frame > yieldFrame;
    case Wait::Kind::Until: return frame > yieldFrame && (!w.until() || w.until()());
    case Wait::Kind::Nested: return true;
    case Wait::Kind::Handle: return w.handle().IsDone();
    case Wait::Kind::Operation: return !w.operation() || w.operation()->isDone();
  }
  return false;
}

bool RoutineRunner::Ready(CoroutineState& s, Phase phase, int frame, long fixedStep) const {
  if (s.wait.kind() == Wait::Kind::Nested) return !s.child || s.child->done;
  return Over(s.wait, phase, frame, fixedStep, s.yieldFrame, s.yieldFixedStep, s.resumeAt);
}

void RoutineRunner::Resume(Phase phase, int frame, long fixedStep) {
  ++passes_[phase];
  auto& list = lists_[phase];
  // Resuming may start routines (appended to a list): those already ran
  // their first step, so only the ones listed before this pass are looked
  // at. Entries that stay are compacted to the front as we go; the ones that
  // ended or moved to another phase's list are dropped.
  const size_t n = list.size();
  const int now = Time::frameCount();
  size_t keep = 0;
  for (size_t i = 0; i < n; ++i) {
    // The states are scattered over the heap and a pass is bound by memory
    // latency, not by work: ask for a state a few entries ahead.
    // Two stages: the state far ahead, and the step function's context for
    // a state whose line has arrived by now.
    if (i + 2 * kPrefetchAhead < n) {
      // A step reads the first three lines of a state.
      const char* ahead = reinterpret_cast<const char*>(list[i + 2 * kPrefetchAhead].get());
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
      __builtin_prefetch(ahead + 128);
    }
    if (i + kPrefetchAhead < n) __builtin_prefetch(list[i + kPrefetchAhead]->contextHint);
    // Readiness first, on the raw pointer: it is cheap, and most routines
    // wait most of the time.
    CoroutineState* raw = list[i].get();
    // Next frame, the most common wait, is tested here; the rest in Ready.
    if (!raw->done && (raw->wait.isNextFrame() ? frame > raw->yieldFrame : Ready(*raw, phase, frame, fixedStep))) {
      if (raw->hasOwner && raw->owner.expired()) {  // owners stop their routines when destroyed; this is the safety net
        Stop(Coroutine(list[i]));
      } else {
        // Stepping may append to this list (and reallocate it): hold the
        // state by its raw pointer, which the list entry keeps alive, and
        // index the list afresh afterwards.
        if (raw->child) raw->child.reset();
        Step(*raw, now);  // which clears the old wait
        if (!raw->done && PhaseOf(raw->wait) != phase) {
          List(list[i]);  // to the list of its new wait (never this one)
          list[i].reset();
          continue;
        }
      }
    }
    if (raw->done) {
      list[i].reset();
      continue;
    }
    if (keep != i) list[keep] = std::move(list[i]);
    ++keep;
  }
  // Routines appended during the pass (started, or nested ones launched)
  // follow the kept ones.
  if (keep != n) {
    std::move(list.begin() + static_cast<std::ptrdiff_t>(n), list.end(), list.begin() + static_cast<std::ptrdiff_t>(keep));
    list.resize(list.size() - (n - keep));
  }
  // A burst (a thousand loads at once) leaves a long list behind: give its
  // memory back once it is mostly empty. The factor keeps this rare.
  // An empty list gives all of it back.
  if ((list.capacity() > 256 && list.size() < list.capacity() / 8) || (list.empty() && list.capacity() > 0))
    list.shrink_to_fit();
}

void RoutineRunner::ResumeAfterFixedStep(long fixedStepCounter) {
  fixedSteps_ = fixedStepCounter;
  Resume(Fixed, Time::frameCount(), fixedStepCounter);
}

void RoutineRunner::ResumeAfterUpdate(int frame) { Resume(Frame, frame, fixedSteps_); }

void RoutineRunner::ResumeEndOfFrame(int frame) { Resume(EndOfFrame, frame, fixedSteps_); }

}  // namespace orv::engine
