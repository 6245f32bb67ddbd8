// SPDX-License-Identifier: MIT
// The engine's driver for routines: keeps every started routine with what it
// waits for, and resumes it at the right point of the frame (after the fixed
// step, after Update, at the end of the frame). See docs/FRAME.md.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace orv::engine {

class Component;

struct CoroutineState {
  Routine routine;
  Wait wait;
  double resumeAt = 0;       // Seconds / SecondsRealtime deadline
  int yieldFrame = 0;        // frame in which the wait was handed back
  long yieldFixedStep = 0;   // fixed-step counter when the wait was handed back
  bool done = false;
  bool stopped = false;
  bool hasOwner = false;
  Handle<Component> owner;
  std::shared_ptr<CoroutineState> child;  // a nested routine handed back by this one
};

class RoutineRunner {
 public:
  // Runs the first step at once (up to the first co_yield) and keeps the
  // routine if it did not end there. owner may be null (engine-owned).
  Coroutine Start(Routine routine, Component* owner);
  void Stop(const Coroutine& c);
  void StopAll(const Component* owner);
  void StopEverything();

  void ResumeAfterFixedStep(long fixedStepCounter);
  void ResumeAfterUpdate(int frame);
  void ResumeEndOfFrame(int frame);

  size_t count() const { return active_.size(); }

 private:
  enum class Phase { Fixed, Frame, EndOfFrame };
  void Step(const std::shared_ptr<CoroutineState>& s);
  bool Ready(CoroutineState& s, Phase phase, int frame, long fixedStep) const;
  void Resume(Phase phase, int frame, long fixedStep);
  void Sweep();
  std::shared_ptr<CoroutineState> Launch(Routine routine, Component* owner, bool track);

  std::vector<std::shared_ptr<CoroutineState>> active_;
  long fixedSteps_ = 0;
};

}  // namespace orv::engine
