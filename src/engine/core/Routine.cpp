// SPDX-License-Identifier: MIT
#include "engine/core/Routine.h"

#include "engine/core/RoutineRunner.h"

namespace orv::engine {

bool Routine::MoveNext() {
  if (!h_ || h_.done()) return false;
  // Drops the previous wait first, so a body that ends or throws without yielding leaves
  // next-frame behind, not a stale value.
  h_.promise().current = Wait{};
  h_.resume();
  if (h_.promise().error) {
    // Emptying the promise's error means it is thrown once; the frame is then at its final
    // suspend, so the next call returns false.
    auto e = std::exchange(h_.promise().error, nullptr);
    std::rethrow_exception(e);
  }
  return !h_.done();
}

Wait& Routine::Current() {
  static thread_local Wait none;
  if (!h_) {
    // Callers get a mutable reference and may have changed it, hence the reset on every call.
    none = Wait{};
    return none;
  }
  return h_.promise().current;
}

namespace {
template <class T>
const T& Empty() {
  static const T none{};
  return none;
}
}  // namespace

const std::function<bool()>& Wait::until() const {
  const auto* p = std::get_if<std::function<bool()>>(&payload_);
  return p ? *p : Empty<std::function<bool()>>();
}

Routine& Wait::routine() {
  // Unlike the const accessors, this destroys a payload of another type to make room for an empty
  // Routine; kind_ stays unchanged.
  if (!std::holds_alternative<Routine>(payload_)) payload_.emplace<Routine>();
  return std::get<Routine>(payload_);
}

const Coroutine& Wait::handle() const {
  const auto* p = std::get_if<Coroutine>(&payload_);
  return p ? *p : Empty<Coroutine>();
}

const std::shared_ptr<AsyncOperation>& Wait::operation() const {
  const auto* p = std::get_if<std::shared_ptr<AsyncOperation>>(&payload_);
  return p ? *p : Empty<std::shared_ptr<AsyncOperation>>();
}

const std::shared_ptr<YieldObject>& Wait::object() const {
  const auto* p = std::get_if<std::shared_ptr<YieldObject>>(&payload_);
  return p ? *p : Empty<std::shared_ptr<YieldObject>>();
}

Routine Wait::TakeRoutine() {
  Routine r = std::move(routine());
  payload_ = std::monostate{};
  kind_ = Kind::NextFrame;
  return r;
}

// An empty handle counts as done.
bool Coroutine::IsDone() const { return !state_ || state_->done; }

}  // namespace orv::engine
