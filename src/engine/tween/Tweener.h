// SPDX-License-Identifier: MIT
// A value tween: it hands the eased fraction of each loop to an applier,
// which turns it into a value between the tween's ends and sets it (Tweens.h
// builds the appliers for floats, vectors, colours and paths).
#pragma once

#include <functional>

#include "engine/tween/Tween.h"

namespace orv::engine {

class Tweener final : public Tween {
 public:
  // [in] apply(eased, loop): eased is the eased fraction of the loop (0 at
  // its start, 1 at its end; back and elastic eases overshoot); loop counts
  // from 0 (Incremental loops add `loop` times the change).
  using Applier = std::function<void(float eased, int loop)>;
  Tweener(double duration, Applier apply) : Tween(duration), apply_(std::move(apply)) {}

 protected:
  void ApplyAt(float eased, int loop) override {
    if (apply_) apply_(eased, loop);
  }

 private:
  Applier apply_;
};

}  // namespace orv::engine
