// SPDX-License-Identifier: MIT
// A sequence: tweens placed on one timeline, played, eased, delayed and
// looped as one. A tween put into a sequence leaves the manager's list and
// is driven by the sequence from then on (its own delay, loops and ease
// still apply within its slot). A child's OnComplete runs when the sequence
// passes the child's end.
//
//   auto s = Tweens::NewSequence();
//   s->Append(Tweens::Scale(panel, {1, 1, 1}, 0.25));   // 0.00 .. 0.25
//   s->Join(Tweens::Fade(image, 1, 0.25));              // alongside it
//   s->AppendInterval(0.5);                             // 0.25 .. 0.75
//   s->AppendCallback([] { ... });                      // at 0.75
//   s->Insert(0.1, Tweens::Move(...));                  // from 0.1
#pragma once

#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace orv::engine {

class Sequence final : public Tween {
 public:
  Sequence() : Tween(0) { SetEase(Ease::Linear); }
  ~Sequence() override;

  // Each returns the sequence. A tween already in a sequence, killed, or
  // the sequence itself is refused (nothing changes).
  Sequence& Append(const std::shared_ptr<Tween>& tween);
  // Starts at the start of the last appended (or joined) tween.
  Sequence& Join(const std::shared_ptr<Tween>& tween);
  Sequence& Insert(double atSeconds, const std::shared_ptr<Tween>& tween);
  Sequence& AppendInterval(double seconds);
  Sequence& AppendCallback(Callback fn);
  Sequence& InsertCallback(double atSeconds, Callback fn);

  size_t childCount() const { return children_.size(); }

 protected:
  void ApplyAt(float eased, int loop) override;
  void OnRewound() override;

 private:
  struct Child {
    double start;
    std::shared_ptr<Tween> tween;
    bool done = false;
  };
  bool Adopt(const std::shared_ptr<Tween>& tween);
  void Place(double start, const std::shared_ptr<Tween>& tween);

  std::vector<Child> children_;
  double lastStart_ = 0;
  double end_ = 0;
};

}  // namespace orv::engine
