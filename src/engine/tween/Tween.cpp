// SPDX-License-Identifier: MIT
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/tween/TweenManager.h"

namespace orv::engine {

namespace {
// Turns a tween's elapsed time into an eased fraction of one loop and passes it to ApplyAt.
// Advance adds a delta and GotoTime jumps to a moment; both then call Render before FinishIfDone,
// so the end value is applied before OnComplete runs. A tween without a parent is killed by
// Advance once complete, while one in a sequence stays usable so it can be rewound. Kill and
// FinishIfDone use shared_from_this, so a tween must be owned by a shared_ptr.
constexpr double kEps = 1e-7;
}  // namespace

Tween::Tween(double duration) : duration_(duration < 0 ? 0 : duration) {}

Tween::~Tween() = default;

Tween& Tween::SetDelay(double seconds) {
  delay_ = seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  // Zero counts as one loop and any negative number as endless, so the rest of the code need only
  // test loops_ < 0.
  loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
  loopType_ = type;
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetTarget(Object* target) {
  target_ = Handle<Object>(target);
  // The handle is null both when no target was given and when the target has died; this flag tells
  // the two apart.
  hasTarget_ = target != nullptr;
  return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
  unscaled_ = unscaledTime;
  return *this;
}

Tween& Tween::OnUpdate(Callback fn) {
  onUpdate_ = std::move(fn);
  return *this;
}

Tween& Tween::OnComplete(Callback fn) {
  onComplete_ = std::move(fn);
  return *this;
}

Tween& Tween::OnKill(Callback fn) {
  onKill_ = std::move(fn);
  return *this;
}

double Tween::fullDuration() const {
  if (loops_ < 0) return std::numeric_limits<double>::infinity();
  return delay_ + duration_ * loops_;
}

int Tween::completedLoops() const {
  const double t = elapsed_ - delay_;
  if (t <= 0 || duration_ <= 0) return completed_ ? (loops_ < 0 ? 1 : loops_) : 0;
  // With a delay of 1 and loops of 2 seconds, elapsed 6 gives t = 5 and so 2 finished loops.
  int n = static_cast<int>(std::floor(t / duration_));
  if (loops_ >= 0 && n > loops_) n = loops_;
  return n;
}

void Tween::Pause() { playing_ = false; }
void Tween::Play() {
  if (!killed_) playing_ = true;
}

void Tween::Restart() {
  if (killed_) return;
  elapsed_ = 0;
  completed_ = false;
  playing_ = true;
  OnRewound();
}

void Tween::Render() {
  double t = elapsed_ - delay_;
  // Time sums carry rounding: a moment within kEps of a boundary is on it.
  if (t < -kEps) return;
  if (!parent_ && t < kEps) return;  // nothing to show until time moves past the delay
  if (t < 0) t = 0;
  int loop = 0;
  double local = 1.0;  // fraction of the loop
  if (duration_ > 0) {
    // The moment a loop ends belongs to that loop (its end value shows).
    loop = t <= kEps ? 0 : static_cast<int>(std::floor((t - kEps) / duration_));
    // With 2-second loops, t = 2 stays in loop 0 with local 1, while t = 2.5 is loop 1 with within
    // 0.5 and local 0.25.
    double within = t - loop * duration_;
    if (loops_ >= 0 && loop >= loops_) {
      loop = loops_ - 1;
      within = duration_;
    }
    local = std::clamp(within / duration_, 0.0, 1.0);
  } else if (loops_ > 0) {
    loop = loops_ - 1;
  }
  // Odd loops run backwards, so a Yoyo tween of two loops ends on its start value, even with zero
  // duration.
  if (loopType_ == LoopType::Yoyo && loop % 2 == 1) local = 1.0 - local;
  ApplyAt(Evaluate(ease_, static_cast<float>(local)), loopType_ == LoopType::Incremental ? loop : 0);
  if (onUpdate_) onUpdate_();
}

void Tween::FinishIfDone() {
  if (completed_ || loops_ < 0 || elapsed_ < fullDuration() - kEps) return;
  completed_ = true;
  // Keep this tween alive through its callback, which may drop every
  // reference to it.
  auto self = std::static_pointer_cast<Tween>(shared_from_this());
  if (onComplete_) onComplete_();
}

void Tween::Advance(double dt) {
  if (killed_ || !playing_) return;
  if (hasTarget_ && !target_) {
    Kill(false);
    return;
  }
  elapsed_ += dt;
  Render();
  FinishIfDone();
  // Tested again after the callback: an OnComplete that calls Restart clears completed_ and so
  // keeps the tween alive.
  if (completed_ && !parent_) Kill(false);
}

void Tween::GotoTime(double t) {
  if (killed_) return;
  if (hasTarget_ && !target_) return;
  // Going back reopens the tween, so reaching the end again calls OnComplete again.
  if (t < elapsed_ && completed_) completed_ = false;
  if (t < elapsed_) OnRewound();
  elapsed_ = t < 0 ? 0 : t;
  if (loops_ >= 0 && elapsed_ > fullDuration()) elapsed_ = fullDuration();
  Render();
  FinishIfDone();
}

void Tween::Kill(bool complete) {
  if (killed_) return;
  auto self = std::static_pointer_cast<Tween>(shared_from_this());
  if (complete && !completed_) {
    if (loops_ < 0) {
      const double t = elapsed_ - delay_;
      // For endless loops the end is that of the running loop: 2.5 seconds into 1-second loops
      // gives floor(2.5) + 1 = 3.
      const double loopsDone = duration_ > 0 && t > 0 ? std::floor(t / duration_) + 1 : 1;
      elapsed_ = delay_ + loopsDone * duration_;
    } else {
      elapsed_ = fullDuration();
    }
    if (!hasTarget_ || target_) Render();
    completed_ = true;
    if (onComplete_) onComplete_();
  }
  killed_ = true;
  playing_ = false;
  destroyed_ = true;  // handles (scripts' included) read null from now on
  if (onKill_) onKill_();
  // Dropping the callbacks releases what they captured, which may include a reference to this very
  // tween.
  onUpdate_ = nullptr;
  onComplete_ = nullptr;
  onKill_ = nullptr;
  if (!parent_) TweenManager::Remove(this);
}

}  // namespace orv::engine
