// SPDX-License-Identifier: MIT
#include "engine/core/Routine.h"

#include "engine/core/RoutineRunner.h"

namespace orv::engine {

bool Routine::MoveNext() {
  if (!h_ || h_.done()) return false;
  h_.promise().current = Wait{};
  h_.resume();
  if (h_.promise().error) {
    auto e = std::exchange(h_.promise().error, nullptr);
    std::rethrow_exception(e);
  }
  return !h_.done();
}

Wait& Routine::Current() {
  static thread_local Wait none;
  if (!h_) {
    none = Wait{};
    return none;
  }
  return h_.promise().current;
}

Routine Wait::TakeRoutine() {
  Routine r = std::move(routine_);
  kind_ = Kind::NextFrame;
  return r;
}

bool Coroutine::IsDone() const { return !state_ || state_->done; }

}  // namespace orv::engine
