// SPDX-License-Identifier: MIT
// Routines: C++20 coroutines that do a piece of work, hand back a wait value
// with co_yield, and are resumed later.
//
//   Routine Fade(Image* image) {
//     for (int i = 0; i < 10; ++i) {
//       image->alpha = i / 10.0f;
//       co_yield nullptr;                  // next frame
//     }
//     co_yield WaitForSeconds{0.5};        // half a second of game time
//     co_yield OtherRoutine();             // nested: runs to its end first
//   }
//
// A Routine is an enumerator: MoveNext() runs it to its next co_yield (or its
// end) and Current() is the value it handed back. An exception thrown in the
// body leaves MoveNext() at the step that threw. The engine drives routines
// started with Engine::StartCoroutine (or Component::StartCoroutine) and
// interprets the wait values; the client's scheduler steps them by hand.
#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

namespace orv::engine {

class Routine {
 public:
  struct promise_type;
  using HandleType = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(HandleType h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  // Runs the routine to its next co_yield. False when it has ended (also on
  // every later call). Rethrows what the body threw at this step.
  bool MoveNext();
  // The value handed back by the last step (next-frame when none).
  class Wait& Current();
  bool valid() const { return static_cast<bool>(h_); }
  explicit operator bool() const { return valid(); }
  bool done() const { return !h_ || h_.done(); }
  // The routine's frame (for prefetching); null when there is none.
  const void* address() const { return h_ ? h_.address() : nullptr; }

 private:
  void Destroy() {
    if (h_) h_.destroy();
    h_ = {};
  }
  HandleType h_{};
};

struct WaitForSeconds {
  double seconds;  // [Unit: seconds of game time]
};
struct WaitForSecondsRealtime {
  double seconds;  // [Unit: seconds of real time]
};
struct WaitForFixedUpdate {};
struct WaitForEndOfFrame {};
// Resumes once the predicate returns true (checked once per frame).
struct WaitUntil {
  std::function<bool()> predicate;
};

// Work that completes by itself (web requests, asset loads, ...). Routines
// that hand one back resume in the first frame in which isDone() is true.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool isDone() const = 0;
  virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

// Extension point for wait values the engine does not know (the client's
// scheduler parks routines on its own events this way). The engine itself
// treats an unknown object as "next frame".
class YieldObject {
 public:
  virtual ~YieldObject() = default;
};

class Component;
// A routine written as a plain function, for drivers that step something of
// their own (the client's scheduler steps its tasks this way): each call is
// one step; it returns false when the routine has ended, or true with the
// wait for the next step in `next`. An exception ends it as it ends a
// Routine. `context` is held weakly: once it has expired the routine ends
// without another call; during a call it is held (locked) for the step.
// `owner` is the component that started it. It costs no coroutine frame, no
// allocation of its own and no second resumption per step.
//
// The second form, Unowned, steps a context that is not held at all: its
// keeper guarantees that the context outlives every call, by stopping the
// routine (RoutineRunner::Stop) before the context goes. It spares the
// weak reference's lock on every step.
struct RoutineStep {
  bool (*step)(Component* owner, const std::shared_ptr<void>& context, class Wait& next) = nullptr;
  std::weak_ptr<void> context;
  bool (*unownedStep)(Component* owner, void* context, class Wait& next) = nullptr;
  void* unownedContext = nullptr;

  static RoutineStep Unowned(bool (*step)(Component*, void*, class Wait&), void* context) {
    RoutineStep s;
    s.unownedStep = step;
    s.unownedContext = context;
    return s;
  }
  bool empty() const { return !step && !unownedStep; }
};

struct CoroutineState;
// Handle of a routine the engine drives. Hand it back from another routine to
// wait for its end.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::shared_ptr<CoroutineState> s) : state_(std::move(s)) {}
  bool IsDone() const;
  explicit operator bool() const { return static_cast<bool>(state_); }
  const std::shared_ptr<CoroutineState>& state() const { return state_; }
  friend bool operator==(const Coroutine& a, const Coroutine& b) { return a.state_ == b.state_; }

 private:
  std::shared_ptr<CoroutineState> state_;
};

// What a routine hands back.
class Wait {
 public:
  enum class Kind {
    NextFrame,        // nullptr or {}
    Seconds,          // WaitForSeconds
    SecondsRealtime,  // WaitForSecondsRealtime
    FixedUpdate,      // WaitForFixedUpdate
    EndOfFrame,       // WaitForEndOfFrame
    Until,            // WaitUntil
    Nested,           // another Routine: runs to its end first
    Handle,           // a Coroutine handle: wait for its end
    Operation,        // an AsyncOperation
    Object,           // any other object (YieldObject)
  };

  Wait() = default;
  Wait(std::nullptr_t) {}
  Wait(WaitForSeconds w) : kind_(Kind::Seconds), seconds_(w.seconds) {}
  Wait(WaitForSecondsRealtime w) : kind_(Kind::SecondsRealtime), seconds_(w.seconds) {}
  Wait(WaitForFixedUpdate) : kind_(Kind::FixedUpdate) {}
  Wait(WaitForEndOfFrame) : kind_(Kind::EndOfFrame) {}
  Wait(WaitUntil w) : kind_(Kind::Until), payload_(std::move(w.predicate)) {}
  Wait(Routine&& r) : kind_(Kind::Nested), payload_(std::move(r)) {}
  Wait(Coroutine c) : kind_(Kind::Handle), payload_(std::move(c)) {}
  template <class T>
    requires std::derived_from<T, AsyncOperation>
  Wait(std::shared_ptr<T> op)
      : kind_(op ? Kind::Operation : Kind::NextFrame), payload_(std::shared_ptr<AsyncOperation>(std::move(op))) {}
  template <class T>
    requires std::derived_from<T, YieldObject>
  Wait(std::shared_ptr<T> obj)
      : kind_(obj ? Kind::Object : Kind::NextFrame), payload_(std::shared_ptr<YieldObject>(std::move(obj))) {}

  // Moves skip the payload when neither side has one (the common case).
  Wait(Wait&& o) noexcept : kind_(o.kind_), seconds_(o.seconds_) {
    if (o.payload_.index() != 0) payload_ = std::move(o.payload_);
  }
  Wait& operator=(Wait&& o) noexcept {
    kind_ = o.kind_;
    seconds_ = o.seconds_;
    if (payload_.index() != 0 || o.payload_.index() != 0) payload_ = std::move(o.payload_);
    return *this;
  }

  Kind kind() const { return kind_; }
  bool isNextFrame() const { return kind_ == Kind::NextFrame; }
  double seconds() const { return seconds_; }
  // Each accessor gives an empty value when the wait is of another kind.
  const std::function<bool()>& until() const;
  Routine& routine();
  // Moves the nested routine out (the value becomes next-frame).
  Routine TakeRoutine();
  const Coroutine& handle() const;
  const std::shared_ptr<AsyncOperation>& operation() const;
  const std::shared_ptr<YieldObject>& object() const;
  template <class T>
  std::shared_ptr<T> objectAs() const {
    return std::dynamic_pointer_cast<T>(object());
  }

 private:
  Kind kind_ = Kind::NextFrame;
  double seconds_ = 0;
  // One payload at most, so that moving the common waits (next frame,
  // seconds) costs a tag test rather than five member moves: routines hand
  // these values along several times per step.
  std::variant<std::monostate, std::function<bool()>, Routine, Coroutine, std::shared_ptr<AsyncOperation>,
               std::shared_ptr<YieldObject>>
      payload_;
};

struct Routine::promise_type {
  Wait current;
  std::exception_ptr error;

  Routine get_return_object() { return Routine(HandleType::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  std::suspend_always yield_value(Wait w) {
    current = std::move(w);
    return {};
  }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }
};

}  // namespace orv::engine
