// SPDX-License-Identifier: MIT
#include "engine/tween/Sequence.h"

#include <algorithm>

#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweener.h"

namespace orv::engine {

Sequence::~Sequence() {
  // Children held elsewhere outlive the sequence and must not keep a pointer to it.
  for (auto& c : children_) c.tween->parent_ = nullptr;
}

bool Sequence::Adopt(const std::shared_ptr<Tween>& tween) {
  if (!tween || tween.get() == this || tween->parent_ || !tween->IsActive() || tween->loops() < 0) return false;
  // The tween leaves the manager's list so that the manager and this sequence do not both advance
  // it.
  TweenManager::Remove(tween.get());
  tween->parent_ = this;
  return true;
}

void Sequence::Place(double start, const std::shared_ptr<Tween>& tween) {
  children_.push_back({start, tween});
  // end_ only grows: a short tween inserted in the middle leaves it alone.
  end_ = std::max(end_, start + tween->fullDuration());
  duration_ = end_;
}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween) {
  if (!Adopt(tween)) return *this;
  lastStart_ = end_;
  Place(end_, tween);
  return *this;
}

Sequence& Sequence::Join(const std::shared_ptr<Tween>& tween) {
  if (!Adopt(tween)) return *this;
  // lastStart_ stays put, and AppendInterval does not move it either: after a first Append of 0.25
  // s and an interval of 0.5 s, Join still starts at 0.
  Place(lastStart_, tween);
  return *this;
}

Sequence& Sequence::Insert(double atSeconds, const std::shared_ptr<Tween>& tween) {
  if (!Adopt(tween)) return *this;
  Place(atSeconds < 0 ? 0 : atSeconds, tween);
  return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
  if (seconds > 0) {
    end_ += seconds;
    duration_ = end_;
  }
  return *this;
}

Sequence& Sequence::AppendCallback(Callback fn) { return InsertCallback(end_, std::move(fn)); }

Sequence& Sequence::InsertCallback(double atSeconds, Callback fn) {
  // The callback rides on the completion of a zero-length tween, made here outside the manager, so
  // parent_ is set without Adopt.
  auto t = std::make_shared<Tweener>(0, nullptr);
  t->OnComplete(std::move(fn));
  t->parent_ = this;
  Place(atSeconds < 0 ? 0 : atSeconds, t);
  return *this;
}

void Sequence::ApplyAt(float eased, int /*loop*/) {
  const double time = static_cast<double>(eased) * duration_;
  // A child's callback may append to this sequence: go by index.
  for (size_t i = 0; i < children_.size(); ++i) {
    auto tween = children_[i].tween;  // kept alive through its callbacks
    const double start = children_[i].start;
    if (time < start) {
      // Playing backwards (a yoyo loop) past a child's start puts it at its start.
      if (children_[i].done || tween->elapsed() > 0) tween->GotoTime(0);
      children_[i].done = false;
      continue;
    }
    // A finished child is skipped while time stays beyond its end; when time runs back into its
    // slot it is driven again.
    if (children_[i].done && time - start >= tween->fullDuration()) continue;
    tween->GotoTime(time - start);
    // Indexed afresh, because a callback inside GotoTime may have grown children_ and moved its
    // elements.
    children_[i].done = tween->IsComplete();
  }
}

void Sequence::OnRewound() {
  for (auto& c : children_) {
    c.done = false;
    c.tween->completed_ = false;
    c.tween->elapsed_ = 0;
    // A child that is itself a sequence resets its own children through this call.
    c.tween->OnRewound();
  }
}

}  // namespace orv::engine
