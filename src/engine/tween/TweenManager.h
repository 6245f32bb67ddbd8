// SPDX-License-Identifier: MIT
// The list of playing tweens, advanced once per frame from a frame hook of
// the running engine (installed with the first tween, and again when a new
// engine runs). Class-wide; main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace orv::engine {

class TweenManager {
 public:
  // Puts a new tween on the list (Tweens.h does this).
  static void Add(const std::shared_ptr<Tween>& tween);
  // Takes a tween off the list (a sequence adopting it); it stays alive with
  // whoever holds it.
  static void Remove(const Tween* tween);
  // Advances every playing tween: `dt` game seconds, `unscaledDt` for the
  // tweens on unscaled time. Killed tweens leave the list.
  static void Update(double dt, double unscaledDt);
  // Kills every tween (complete: jumping to their ends first); the number killed.
  static int KillAll(bool complete = false);
  // Kills the tweens bound to `target`.
  static int Kill(const Object* target, bool complete = false);
  // Tweens on the list that are not killed.
  static int ActiveCount();

  // Drops the list without callbacks and forgets the frame hook (tests).
  static void Reset();

 private:
  static void EnsureHook();
};

}  // namespace orv::engine
