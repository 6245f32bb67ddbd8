// SPDX-License-Identifier: MIT
// The engine's driver for routines: keeps every started routine with what it
// waits for, and resumes it at the right point of the frame (after the fixed
// step, after Update, at the end of the frame). See docs/FRAME.md.
//
// Routines are listed by the phase their wait belongs to: one list for
// WaitForFixedUpdate, one for WaitForEndOfFrame, one for everything resumed
// after Update (next frame, seconds, predicates, nested routines, handles,
// operations). A phase walks its own list only, so a frame with several
// fixed steps does not look at every routine once per step. A routine moves
// to another list when it hands back a wait of another phase.
//
// Each owning component also keeps the routines it started (Component.h), so
// that deactivating or destroying it stops them without looking at anyone
// else's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace orv::engine {

class Component;

// The fields a resumption reads come first, so that a pass over a list
// touches as few lines of each state as it can.
struct CoroutineState {
  bool done = false;
  bool stopped = false;
  bool hasOwner = false;
  uint8_t list = 0;          // the phase list it is on (RoutineRunner::Phase)
  int yieldFrame = 0;        // frame in which the wait was handed back
  Handle<Component> owner;
  std::shared_ptr<CoroutineState> child;  // a nested routine handed back by this one
  Wait wait;
  long yieldFixedStep = 0;   // fixed-step counter when the wait was handed back
  Component* stepOwner = nullptr;  // the owner, for the step function (stops its routines before it goes)
  RoutineStep stepper;       // instead of `routine`, for routines started as a step function
  const void* contextHint = nullptr;  // the stepper's context, only ever prefetched
  Routine routine;
  double resumeAt = 0;       // Seconds / SecondsRealtime deadline
  Component* ownerPtr = nullptr;  // the same owner; used only while `owner` has not expired
};

class RoutineRunner {
 public:
  // Runs the first step at once (up to the first co_yield) and keeps the
  // routine if it did not end there. owner may be null (engine-owned).
  Coroutine Start(Routine routine, Component* owner);
  Coroutine Start(RoutineStep stepper, Component* owner);
  // Marks the routine and the nested ones it waits for as done; they are
  // swept at their phase's next pass. Needs no runner.
  static void Stop(const Coroutine& c);
  // Stops the routines `owner` started (its own list; nobody else's is read).
  void StopAll(Component* owner);
  void StopEverything();

  void ResumeAfterFixedStep(long fixedStepCounter);
  void ResumeAfterUpdate(int frame);
  void ResumeEndOfFrame(int frame);

  // Routines listed and not yet swept (stopped ones go at their phase's next pass).
  size_t count() const;

  // The points of a frame at which routines are resumed (docs/FRAME.md).
  enum Phase : uint8_t { Fixed = 0, Frame = 1, EndOfFrame = 2, PhaseCount = 3 };
  // The phase whose pass resumes a routine that handed back `w`.
  static Phase PhaseOf(const Wait& w);

  // For drivers that keep routines of their own (the client's scheduler),
  // so that they wait exactly as the routines listed here do.
  // When a wait of seconds handed back now is over (0 for other waits).
  static double DeadlineOf(const Wait& w);
  // Whether `w`, handed back in frame `yieldFrame` after fixed step
  // `yieldFixedStep` with deadline `deadline`, is over in this pass of
  // `phase`. A nested routine is not among them (its parent tests it).
  static bool Over(const Wait& w, Phase phase, int frame, long fixedStep, int yieldFrame, long yieldFixedStep,
                   double deadline);
  // The fixed steps done so far (what a WaitForFixedUpdate handed back now
  // is compared with).
  long fixedSteps() const { return fixedSteps_; }
  // The passes of `phase` begun so far; the pass now running, if any, is
  // the last of them. A routine listed during a pass is not resumed by it.
  uint64_t passes(Phase phase) const { return passes_[phase]; }

 private:
  // `now` is Time::frameCount(), read once by the caller.
  void Step(CoroutineState& s, int now);
  bool Ready(CoroutineState& s, Phase phase, int frame, long fixedStep) const;
  void Resume(Phase phase, int frame, long fixedStep);
  void List(const std::shared_ptr<CoroutineState>& s);
  // Steps once and lists the routine unless it ended; `owned` puts it on the
  // owner's list too (nested routines live through their parent instead).
  std::shared_ptr<CoroutineState> Launch(std::shared_ptr<CoroutineState> s, Component* owner, bool owned);

  std::vector<std::shared_ptr<CoroutineState>> lists_[PhaseCount];
  long fixedSteps_ = 0;
  uint64_t passes_[PhaseCount] = {};
};

}  // namespace orv::engine
