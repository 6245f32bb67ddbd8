// SPDX-License-Identifier: MIT
// A tween: something that changes over a stretch of game time, with a delay
// before it starts, an ease, loops and callbacks. Value tweens (Tweener) and
// sequences (Sequence) are the two kinds; Tweens.h makes them.
//
// Time comes from the engine clock only: TweenManager advances every playing
// tween once per frame by the frame's delta (game time, or unscaled time for
// a tween set so), so on the manual clock a test gets the same values every
// run. A new tween plays from the next frame on; it first applies a value on
// that frame.
//
// Timeline: [delay][loop 1][loop 2]...; each loop lasts `duration` seconds.
// Restart loops play forward each time, Yoyo loops alternate direction,
// Incremental loops carry on from where the last one ended (value tweens).
// Loops -1 play for ever. After the last loop the tween calls OnComplete and
// is killed (it then reads as destroyed: handles to it read null).
//
// A tween bound to a target (SetTarget) is killed without completing as soon
// as the target is destroyed, so a closed window's tweens never touch freed
// objects. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/tween/Ease.h"

namespace orv::engine {

enum class LoopType { Restart = 0, Yoyo = 1, Incremental = 2 };

class Sequence;

class Tween : public Object {
 public:
  static constexpr std::string_view kTypeName = "Tween";
  const TypeInfo& Type() const override { return TypeOf<Tween>(); }
  using Callback = std::function<void()>;

  ~Tween() override;

  // Settings; each returns the tween so they chain.
  // [in] seconds: >= 0, before the first loop.
  Tween& SetDelay(double seconds);
  // [in] loops: >= 1, or -1 for ever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetEase(Ease ease);
  Tween& SetTarget(Object* target);
  // True: advanced by the unscaled frame delta (ignores Time.timeScale).
  Tween& SetUpdate(bool unscaledTime);
  Tween& OnUpdate(Callback fn);
  Tween& OnComplete(Callback fn);
  Tween& OnKill(Callback fn);

  // Kills the tween; with `complete`, jumps to its end first (and calls
  // OnComplete). Killing a killed tween does nothing.
  void Kill(bool complete = false);
  // Jumps to the end, calls OnComplete, and is killed (loops -1: the end of
  // the current loop).
  void Complete() { Kill(true); }
  void Pause();
  void Play();
  // Back to the start (delay included) and playing.
  void Restart();

  bool IsActive() const { return !killed_; }
  bool IsPlaying() const { return !killed_ && playing_; }
  bool IsComplete() const { return completed_; }
  Ease ease() const { return ease_; }
  double delay() const { return delay_; }
  int loops() const { return loops_; }
  LoopType loopType() const { return loopType_; }
  // [Unit: seconds] One loop.
  double duration() const { return duration_; }
  // [Unit: seconds] Delay plus every loop; infinity for loops -1.
  double fullDuration() const;
  // [Unit: seconds] Time played so far, the delay included.
  double elapsed() const { return elapsed_; }
  int completedLoops() const;
  bool unscaledTime() const { return unscaled_; }
  // The target set with SetTarget; null when none or once it is destroyed.
  Object* target() const { return target_.get(); }
  bool inSequence() const { return parent_ != nullptr; }

  // Internal: moves the tween on by `dt` seconds (TweenManager), or puts it
  // at time `t` of its own timeline (its Sequence).
  void Advance(double dt);
  void GotoTime(double t);

 protected:
  explicit Tween(double duration);
  // Shows the state at the eased fraction of loop `loop` (0-based).
  virtual void ApplyAt(float eased, int loop) = 0;
  virtual void OnRewound() {}

 private:
  friend class Sequence;
  void Render();
  void FinishIfDone();

  double duration_;
  double delay_ = 0;
  double elapsed_ = 0;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = Ease::Unset;
  Handle<Object> target_;
  bool hasTarget_ = false;
  bool unscaled_ = false;
  bool playing_ = true;
  bool killed_ = false;
  bool completed_ = false;
  Sequence* parent_ = nullptr;
  Callback onUpdate_, onComplete_, onKill_;
};

}  // namespace orv::engine
