// SPDX-License-Identifier: MIT
#include "engine/core/RoutineRunner.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace orv::engine {

std::shared_ptr<CoroutineState> RoutineRunner::Launch(Routine routine, Component* owner, bool track) {
  auto s = std::make_shared<CoroutineState>();
  s->routine = std::move(routine);
  if (owner) {
    s->hasOwner = true;
    s->owner = Handle<Component>(owner);
  }
  if (track) active_.push_back(s);
  Step(s);
  return s;
}

Coroutine RoutineRunner::Start(Routine routine, Component* owner) {
  return Coroutine(Launch(std::move(routine), owner, true));
}

void RoutineRunner::Stop(const Coroutine& c) {
  auto s = c.state();
  while (s && !s->done) {
    s->done = true;
    s->stopped = true;
    s = s->child;
  }
}

void RoutineRunner::StopAll(const Component* owner) {
  for (auto& s : active_)
    if (s->hasOwner && s->owner.get() == owner) Stop(Coroutine(s));
}

void RoutineRunner::StopEverything() {
  for (auto& s : active_) Stop(Coroutine(s));
  Sweep();
}

void RoutineRunner::Step(const std::shared_ptr<CoroutineState>& s) {
  if (s->done) return;
  bool more = false;
  try {
    more = s->routine.MoveNext();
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
    return;
  }
  s->wait = std::move(s->routine.Current());
  s->routine.Current() = Wait{};
  s->yieldFrame = Time::frameCount();
  s->yieldFixedStep = fixedSteps_;
  switch (s->wait.kind()) {
    case Wait::Kind::Seconds: s->resumeAt = Time::time() + s->wait.seconds(); break;
    case Wait::Kind::SecondsRealtime: s->resumeAt = Time::realtimeSinceStartup() + s->wait.seconds(); break;
    case Wait::Kind::Nested: {
      // The nested routine starts now, as if started by this one, and this one
      // waits for its end. It is not listed itself: it lives through its parent.
      Component* owner = s->hasOwner ? s->owner.get() : nullptr;
      auto child = Launch(std::move(s->wait.routine()), owner, false);  // the wait stays Nested
      s->child = child;
      if (!child->done) active_.push_back(child);
      break;
    }
    default: break;
  }
}

bool RoutineRunner::Ready(CoroutineState& s, Phase phase, int frame, long fixedStep) const {
  switch (s.wait.kind()) {
    case Wait::Kind::FixedUpdate: return phase == Phase::Fixed && fixedStep > s.yieldFixedStep;
    case Wait::Kind::EndOfFrame: return phase == Phase::EndOfFrame;
    default: break;
  }
  if (phase != Phase::Frame) return false;
  switch (s.wait.kind()) {
    case Wait::Kind::NextFrame:
    case Wait::Kind::Object: return frame > s.yieldFrame;
    case Wait::Kind::Seconds: return Time::time() >= s.resumeAt && frame > s.yieldFrame;
    case Wait::Kind::SecondsRealtime: return Time::realtimeSinceStartup() >= s.resumeAt && frame > s.yieldFrame;
    case Wait::Kind::Until: return frame > s.yieldFrame && (!s.wait.until() || s.wait.until()());
    case Wait::Kind::Nested: return !s.child || s.child->done;
    case Wait::Kind::Handle: return s.wait.handle().IsDone();
    case Wait::Kind::Operation: return !s.wait.operation() || s.wait.operation()->isDone();
    default: return false;
  }
}

void RoutineRunner::Resume(Phase phase, int frame, long fixedStep) {
  // Resuming may start routines (appended to active_): those already ran their
  // first step, so only the ones listed before this pass are looked at.
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    // Readiness first, on the raw pointer: it is cheap, and most routines
    // wait most of the time.
    CoroutineState* raw = active_[i].get();
    if (raw->done || !Ready(*raw, phase, frame, fixedStep)) continue;
    std::shared_ptr<CoroutineState> s = active_[i];  // a copy: stepping may reallocate active_
    if (s->hasOwner && !s->owner) {  // owners stop their routines when destroyed; this is the safety net
      Stop(Coroutine(s));
      continue;
    }
    s->child.reset();
    s->wait = Wait{};
    Step(s);
  }
  Sweep();
}

void RoutineRunner::Sweep() {
  active_.erase(std::remove_if(active_.begin(), active_.end(),
                               [](const std::shared_ptr<CoroutineState>& s) { return s->done; }),
                active_.end());
}

void RoutineRunner::ResumeAfterFixedStep(long fixedStepCounter) {
  fixedSteps_ = fixedStepCounter;
  Resume(Phase::Fixed, Time::frameCount(), fixedStepCounter);
}

void RoutineRunner::ResumeAfterUpdate(int frame) { Resume(Phase::Frame, frame, fixedSteps_); }

void RoutineRunner::ResumeEndOfFrame(int frame) { Resume(Phase::EndOfFrame, frame, fixedSteps_); }

}  // namespace orv::engine
