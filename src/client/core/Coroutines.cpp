// SPDX-License-Identifier: MIT
// The scheduler's driving of its tasks, the task list and event parking.
//
// A task's first step runs inside Start, so a task that ends in it would be
// unlisted before it was listed and then stay in the list for ever: the
// record is therefore listed first and stepped second.
//
// Driving. The engine resumes its own routines in three passes per frame
// (after each fixed step, after Update, at the end of the frame), each over
// its own list in the order the routines joined it. The scheduler keeps its
// tasks the same way, in three arrays of its own, and walks each array from
// one engine routine of its own, started on its component when the array
// first gets a task. So among themselves the tasks resume exactly as if each
// were an engine routine: a wait of the same point keeps the task's place,
// a wait of another point moves it to the end of that array, a task that
// joins an array during that array's pass (started, continued or moved
// there) is not resumed by that pass, and each wait is over exactly when the
// engine's is (RoutineRunner::Over). Relative to other engine routines, all
// the tasks of a pass resume where the scheduler's routine for it is listed.
// A pass reads one contiguous array of records, with no engine routine, no
// owner bookkeeping and no listing per task.
#include "client/core/Coroutines.h"

#include <random>
#include <thread>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineRunner.h"
#include "engine/core/Time.h"

namespace orv {

using engine::Log;
using engine::Routine;
using engine::Time;
using engine::Wait;

engine::Handle<Coroutines> Coroutines::m_Instance;
Coroutines* Coroutines::current_ = nullptr;

namespace {

// Records of ended tasks (and their handles' states) are kept for the next
// ones, so that a burst of tasks costs no heap allocation per task once a
// burst of that size has run, and takes no fresh pages from the kernel. Each
// scheduler tick gives back half of what the last frame left unused, so an
// idle scheduler holds none after a few frames. Used by the thread that first
// took a block (the main thread); on any other thread blocks come from and go
// to the heap directly.
class RecordStore {
 public:
  enum Which { Records = 0, Handles = 1, Count = 2 };
  static RecordStore& Get(int which) {
    // Never destroyed: records may outlive static destruction.
    static RecordStore* stores[Count] = {new RecordStore, new RecordStore};
    return *stores[which];
  }
  static void TickAll() {
    for (int w = 0; w < Count; ++w) Get(w).Tick();
  }
  void* Take(size_t bytes) {
    if (Mine(bytes) && !free_.empty()) {
      void* p = free_.back();
      free_.pop_back();
      if (free_.size() < low_) low_ = free_.size();
      return p;
    }
    return ::operator new(bytes);
  }
  void Give(void* p, size_t bytes) {
    if (Mine(bytes) && free_.size() < kMostKept) {
      free_.push_back(p);
      return;
    }
    ::operator delete(p);
  }
  // Once a frame: half of the records no task took since the last tick go back.
  void Tick() {
    if (owner_ != std::this_thread::get_id()) return;
    for (size_t n = low_ / 2; n > 0; --n) {
      ::operator delete(free_.back());
      free_.pop_back();
    }
    if (free_.empty()) free_.shrink_to_fit();
    low_ = free_.size();
  }

 private:
  static constexpr size_t kMostKept = 16384;
  bool Mine(size_t bytes) {
    if (bytes_ == 0) {
      bytes_ = bytes;
      owner_ = std::this_thread::get_id();
    }
    return bytes == bytes_ && owner_ == std::this_thread::get_id();
  }
  std::vector<void*> free_;
  size_t low_ = 0;    // fewest records kept since the last tick
  size_t bytes_ = 0;  // the one block size kept (a record with its reference counts)
  std::thread::id owner_;
};

template <class T, int Which>
struct RecordAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = RecordAllocator<U, Which>;
  };
  RecordAllocator() = default;
  template <class U>
  RecordAllocator(const RecordAllocator<U, Which>&) {}  // NOLINT: rebinding converts implicitly
  T* allocate(size_t n) { return static_cast<T*>(RecordStore::Get(Which).Take(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { RecordStore::Get(Which).Give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const RecordAllocator<U, Which>&) const {
    return true;
  }
};

// Uniform integer 0..3 for the postponement draw.
int DrawDelay() {
  static std::mt19937 rng{std::random_device{}()};
  static std::uniform_int_distribution<int> dist(0, 3);
  return dist(rng);
}
}  // namespace

const char* ToString(Coroutines::ENotifyCause cause) {
  switch (cause) {
    case Coroutines::ENotifyCause::None: return "None";
    case Coroutines::ENotifyCause::Ok: return "Ok";
    case Coroutines::ENotifyCause::TimeOut: return "TimeOut";
    case Coroutines::ENotifyCause::Break: return "Break";
    case Coroutines::ENotifyCause::Error: return "Error";
  }
  return "";
}

// ---- CoroutineInfo ---------------------------------------------------------

Coroutines::CoroutineInfo::~CoroutineInfo() {
  if (driver_) Release(*this);
  // An ended task's handle reads as done already.
  if (coroutine && !ended) engine::RoutineRunner::Stop(coroutine);
}

double Coroutines::CoroutineInfo::elapsedTime() const { return ended ? 0.0 : Time::time() - startTime; }

double Coroutines::CoroutineInfo::PendingTime() const { return ended ? 0.0 : Time::time() - lastExecuteTime; }

void Coroutines::CoroutineInfo::Stop() {
  if (!ended) stopped = true;
}

Coroutines::ExecuteResult Coroutines::CoroutineInfo::Execute() {
  ExecuteResult r;
  r.executeState = ExecuteInto(r.current);
  return r;
}

Coroutines::EExecuteState Coroutines::CoroutineInfo::ExecuteInto(Wait& out) { return ExecuteInto(out, Time::time()); }

Coroutines::EExecuteState Coroutines::CoroutineInfo::ExecuteInto(Wait& out, double now) { return Advance(out, now); }

inline Coroutines::EExecuteState Coroutines::CoroutineInfo::Advance(Wait& out, double now) {
  // What was handed back last goes before the step. A next-frame value holds
  // nothing (the common case, spared the reset), and every path below leaves
  // one unless it hands the step's value over.
  if (!out.isNextFrame()) out = Wait{};
  lastExecuteTime = now;
  if (!currentEnumerator.valid() && !enumeratorStack.empty()) {
    currentEnumerator = std::move(enumeratorStack.back());
    enumeratorStack.pop_back();
  }
  if (!currentEnumerator.valid()) return EExecuteState::Break;

  bool more = false;
  try {
    more = currentEnumerator.MoveNext();
  } catch (const std::exception& e) {
    Log::Exception(e);
    errorMessage = e.what();
    currentEnumerator = Routine{};
    return EExecuteState::Error;
  } catch (...) {
    errorMessage = "unknown exception";
    Log::Exception(std::string_view("unknown exception in a coroutine step"));
    currentEnumerator = Routine{};
    return EExecuteState::Error;
  }
  if (!more) {
    currentEnumerator = Routine{};
    return enumeratorStack.empty() ? EExecuteState::Break : EExecuteState::Continue;
  }

  Wait& current = currentEnumerator.Current();
  switch (current.kind()) {
    case Wait::Kind::Object:
      if (current.objectAs<CoroutineEvent>()) {
        out = std::move(current);
        return EExecuteState::Pending;
      }
      break;
    case Wait::Kind::Nested: {
      Routine nested = current.TakeRoutine();
      enumeratorStack.push_back(std::move(currentEnumerator));
      currentEnumerator = std::move(nested);
      return EExecuteState::Continue;
    }
    default: break;
  }
  out = std::move(current);
  return EExecuteState::Continue;
}

// ---- CoroutineList ---------------------------------------------------------

Coroutines::CoroutineList::CoroutineList(int32_t initialCapacity)
    : capacity(initialCapacity > 0 ? initialCapacity : CAPACITY_DEFAULT_SIZE),
      coroutineInfos(static_cast<size_t>(capacity)) {}

void Coroutines::CoroutineList::Add(const CoroutineInfoPtr& info) {
  if (!info) return;
  if (count == capacity) {
    capacity += CAPACITY_ADD_SIZE;
    coroutineInfos.resize(static_cast<size_t>(capacity));
  }
  coroutineInfos[static_cast<size_t>(count)] = info;
  info->index = count;
  ++count;
}

bool Coroutines::CoroutineList::Exist(const CoroutineInfoPtr& info) const {
  if (!info || info->index < 0 || info->index >= capacity) return false;
  return coroutineInfos[static_cast<size_t>(info->index)] == info;
}

void Coroutines::CoroutineList::Remove(const CoroutineInfoPtr& info) {
  if (!Exist(info)) return;
  CoroutineInfo* record = info.get();  // `info` may be a reference into the array
  const auto slot = static_cast<size_t>(record->index);
  const auto last = static_cast<size_t>(count - 1);
  // Moved, not copied: each reference count changes once at most.
  CoroutineInfoPtr taken = std::move(coroutineInfos[slot]);
  if (slot != last) {
    coroutineInfos[slot] = std::move(coroutineInfos[last]);
    coroutineInfos[slot]->index = static_cast<int32_t>(slot);
  }
  record->index = -1;
  --count;
}

// ---- CoroutineEvent --------------------------------------------------------

void Coroutines::CoroutineEvent::Pending(const CoroutineInfoPtr& info) {
  if (info) pendingQueue.push_back(info);
}

void Coroutines::CoroutineEvent::Clear() { pendingQueue.clear(); }

void Coroutines::CoroutineEvent::Continue() { Continue(1); }

void Coroutines::CoroutineEvent::Continue(int32_t count) {
  // Counted up front: a resumed task may park again on this very event (it
  // joins the back of the queue) and must wait for the next Continue.
  int32_t n = std::min<int32_t>(count, pendingCount());
  while (n-- > 0 && !pendingQueue.empty()) {
    CoroutineInfoPtr info = std::move(pendingQueue.front());
    pendingQueue.pop_front();
    ResumeCoroutine(info);
  }
}

void Coroutines::CoroutineEvent::ContinueAll() { Continue(pendingCount()); }

// ---- Coroutines ------------------------------------------------------------

Coroutines::Coroutines() {
  for (int p = 0; p < engine::RoutineRunner::PhaseCount; ++p) phases_[p].phase = static_cast<Phase>(p);
}

Coroutines::~Coroutines() {
  // The records may outlive the scheduler (their holders keep them): none
  // may point back at it.
  for (PhaseList& list : phases_) ReleaseList(list);
}

Coroutines* Coroutines::instance() {
  // The cached instance spares m_Instance's lock on every call; it is the
  // same object (both are set together, and it is cleared when it goes).
  if (current_ && !current_->IsDestroyed()) return current_;
  if (Coroutines* c = m_Instance.get()) return current_ = c;
  engine::GameObject* go = engine::GameObject::Create("Coroutines");
  engine::Engine::Get().DontDestroyOnLoad(go);
  auto* c = go->AddComponent<Coroutines>();
  m_Instance = c;  // Awake has set it already when the object is active; this covers an inactive parent
  current_ = c;
  return c;
}

void Coroutines::Awake() {
  m_Instance = this;
  current_ = this;
}

void Coroutines::Start() { elapsedTime = Time::realtimeSinceStartup(); }

void Coroutines::Update() {
  RecordStore::TickAll();
  // A routine of ours stopped by someone else (StopAllCoroutines on this
  // component): the tasks it drove are let go, as their own would have been.
  for (PhaseList& list : phases_)
    if (!list.tasks.empty() && list.driver.IsDone()) ReleaseList(list);
  elapsedTime = Time::realtimeSinceStartup();
  overTime = false;
  executeAdj = fpsGap > 0 && Time::deltaTime() > fpsGap;
}

// Deactivating the scheduler's object stops its routines, and so the driving
// of every task it drives; they are let go here, right before.
void Coroutines::OnDisable() {
  if (!gameObject() || !gameObject()->activeInHierarchy()) ReleaseAll();
}

void Coroutines::OnDestroy() {
  ReleaseAll();
  if (m_Instance.get() == this) m_Instance.reset();
  if (current_ == this) current_ = nullptr;
}

Coroutines::CoroutineInfoPtr Coroutines::Start(Routine enumerator) {
  return Start(std::move(enumerator), CoroutineNotify{}, nullptr, 0.0);
}
Coroutines::CoroutineInfoPtr Coroutines::Start(Routine enumerator, double timeOut) {
  return Start(std::move(enumerator), CoroutineNotify{}, nullptr, timeOut);
}
Coroutines::CoroutineInfoPtr Coroutines::Start(Routine enumerator, CoroutineNotify notifyHandler) {
  return Start(std::move(enumerator), std::move(notifyHandler), nullptr, 0.0);
}
Coroutines::CoroutineInfoPtr Coroutines::Start(Routine enumerator, CoroutineNotify notifyHandler, double timeOut) {
  return Start(std::move(enumerator), std::move(notifyHandler), nullptr, timeOut);
}
Coroutines::CoroutineInfoPtr Coroutines::Start(Routine enumerator, CoroutineNotify notifyHandler,
                                               const void* sender) {
  return Start(std::move(enumerator), std::move(notifyHandler), sender, 0.0);
}

Coroutines::CoroutineInfoPtr Coroutines::Start(Routine enumerator, CoroutineNotify notifyHandler, const void* sender,
                                               double timeOut) {
  Coroutines* self = instance();
  auto info = std::allocate_shared<CoroutineInfo>(RecordAllocator<CoroutineInfo, RecordStore::Records>{});
  info->currentEnumerator = std::move(enumerator);
  info->notifyHandler = std::move(notifyHandler);
  info->sender = sender;
  info->startTime = Time::time();
  info->timeout = timeOut > 0 ? Time::time() + timeOut : 0.0;
  self->coroutineList.Add(info);
  self->Launch(info);
  return info;
}

void Coroutines::Launch(const CoroutineInfoPtr& info) {
  CoroutineInfo& task = *info;
  // Continuing a task that is driven already: one driving at a time.
  if (task.driver_) Release(task);
  const bool more = GuardedStep(task, Time::time());
  // A task that parked in its first step (or whose step failed outside its
  // routine) is not driven and keeps its handle cleared until it is
  // continued; one that ended gets a handle that reads as done.
  if (!more && !task.ended) return;
  auto state =
      std::allocate_shared<engine::CoroutineState>(RecordAllocator<engine::CoroutineState, RecordStore::Handles>{});
  state->done = !more;
  task.coroutine = engine::Coroutine(std::move(state));
  if (!more) return;
  const engine::RoutineRunner& runner = engine::Engine::Get().routines();
  MarkWait(task, Time::frameCount(), runner.fixedSteps());
  Join(task, engine::RoutineRunner::PhaseOf(task.wait_), runner);
}

void Coroutines::ResumeCoroutine(const CoroutineInfoPtr& coroutinInfo) {
  if (!coroutinInfo) return;
  instance()->Launch(coroutinInfo);
}

// ---- Driving ---------------------------------------------------------------

namespace {
// The Frame pass's driver waits for nothing: it runs in every pass it is
// listed before (a next-frame wait would skip the pass of the frame in which
// it was started, where tasks with an operation or handle wait that is
// already over must resume).
class AlwaysOver final : public engine::AsyncOperation {
 public:
  bool isDone() const override { return true; }
};

Wait DriverWait(engine::RoutineRunner::Phase phase) {
  static const auto always = std::make_shared<AlwaysOver>();
  switch (phase) {
    case engine::RoutineRunner::Fixed: return engine::WaitForFixedUpdate{};
    case engine::RoutineRunner::EndOfFrame: return engine::WaitForEndOfFrame{};
    default: return Wait(always);
  }
}

constexpr size_t kPrefetchAhead = 4;
}  // namespace

inline void Coroutines::MarkWait(CoroutineInfo& task, int frame, long fixedStep) {
  task.yieldFrame_ = frame;
  task.yieldFixedStep_ = fixedStep;
  const Wait::Kind kind = task.wait_.kind();
  if (kind == Wait::Kind::Seconds || kind == Wait::Kind::SecondsRealtime)
    task.deadline_ = engine::RoutineRunner::DeadlineOf(task.wait_);
}

void Coroutines::Join(CoroutineInfo& task, Phase phase, const engine::RoutineRunner& runner) {
  PhaseList& list = phases_[phase];
  if (list.driver.IsDone()) {
    // Its routine was stopped (StopAllCoroutines on this component, the
    // engine shutting down): the tasks it drove are let go, as their own
    // routines would have been.
    ReleaseList(list);
    list.primed = false;
    list.driver = StartCoroutine(engine::RoutineStep::Unowned(&Coroutines::DriverStep, &list));
  }
  task.driver_ = this;
  task.phase_ = phase;
  task.slot_ = static_cast<int32_t>(list.tasks.size());
  task.listedPass_ = runner.passes(phase);
  list.tasks.push_back(&task);
}

void Coroutines::Release(CoroutineInfo& task) {
  if (Coroutines* d = task.driver_) {
    auto& tasks = d->phases_[task.phase_].tasks;
    if (task.slot_ >= 0 && static_cast<size_t>(task.slot_) < tasks.size() && tasks[task.slot_] == &task)
      tasks[task.slot_] = nullptr;
  }
  task.driver_ = nullptr;
  task.slot_ = -1;
  if (task.coroutine) task.coroutine.state()->done = true;
}

void Coroutines::ReleaseList(PhaseList& list) {
  if (list.tasks.empty()) return;
  ++list.releases;
  // Taken first: releasing touches no array then.
  std::vector<CoroutineInfo*> tasks = std::exchange(list.tasks, {});
  for (CoroutineInfo* t : tasks) {
    if (!t) continue;
    t->driver_ = nullptr;
    Release(*t);
  }
}

void Coroutines::ReleaseAll() {
  for (PhaseList& list : phases_) ReleaseList(list);
}

bool Coroutines::DriverStep(engine::Component* owner, void* phaseList, Wait& next) {
  auto& list = *static_cast<PhaseList*>(phaseList);
  if (list.primed) static_cast<Coroutines*>(owner)->RunPass(list);
  list.primed = true;
  next = DriverWait(list.phase);
  return true;
}

inline bool Coroutines::GuardedStep(CoroutineInfo& task, double now) {
  try {
    return DriveStep(task, now);
  } catch (const std::exception& e) {
    Log::Exception(e);
  } catch (...) {
    Log::Exception(std::string_view("unknown exception in a coroutine step"));
  }
  Release(task);
  return false;
}

// Flattened: a pass is the scheduler's inner loop, and the calls it makes per
// task (the step, the end) are its own.
__attribute__((flatten)) void Coroutines::RunPass(PhaseList& list) {
  const engine::RoutineRunner& runner = engine::Engine::Get().routines();
  const Phase phase = list.phase;
  const uint64_t pass = runner.passes(phase);
  const int frame = Time::frameCount();
  const long fixedStep = runner.fixedSteps();
  const double now = Time::time();  // game time, which no step changes
  const uint64_t releases = list.releases;
  std::vector<CoroutineInfo*>& tasks = list.tasks;
  // Tasks that join during the pass are appended (and read below, but not
  // stepped); the ones that stay are compacted to the front as we go, each
  // taking its new slot.
  size_t keep = 0;
  for (size_t i = 0; i < tasks.size(); ++i) {
    // The records are scattered over the heap and a pass is bound by memory
    // latency: ask for a record ahead, and for what its step reads first (its
    // handle and its routine's frame) once that record has arrived.
    if (i + 2 * kPrefetchAhead < tasks.size()) {
      if (const CoroutineInfo* ahead = tasks[i + 2 * kPrefetchAhead]) {
        __builtin_prefetch(ahead);
        __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
        __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 128);
      }
    }
    if (i + kPrefetchAhead < tasks.size()) {
      if (const CoroutineInfo* ahead = tasks[i + kPrefetchAhead]) {
        __builtin_prefetch(ahead->coroutine.state().get());
        __builtin_prefetch(ahead->currentEnumerator.address());
      }
    }
    CoroutineInfo* task = tasks[i];
    if (!task) continue;  // its record went
    const Wait& w = task->wait_;
    if (task->listedPass_ < pass &&
        (w.isNextFrame() ? frame > task->yieldFrame_
                         : engine::RoutineRunner::Over(w, phase, frame, fixedStep, task->yieldFrame_,
                                                       task->yieldFixedStep_, task->deadline_))) {
      bool more = false;
      if (task->coroutine.state()->done) {  // a driven task always has its handle
        Release(*task);  // its handle was stopped from outside: no more steps
      } else {
        more = GuardedStep(*task, now);
      }
      // The step let this array's tasks go (it deactivated the scheduler),
      // or stopped this routine (its component's StopAllCoroutines): the
      // array is not ours to walk any more.
      if (list.releases != releases) return;
      if (list.driver.state()->done) {  // it runs, so it is there
        ReleaseList(list);
        return;
      }
      if (!more) continue;  // ended or parked: already out of the array
      MarkWait(*task, frame, fixedStep);
      const Phase next = task->wait_.isNextFrame() ? Phase::Frame : engine::RoutineRunner::PhaseOf(task->wait_);
      if (next != phase) {
        tasks[i] = nullptr;
        Join(*task, next, runner);  // to the end of that array (never this one)
        continue;
      }
    }
    if (keep != i) {
      tasks[keep] = task;
      tasks[i] = nullptr;
      task->slot_ = static_cast<int32_t>(keep);
    }
    ++keep;
  }
  tasks.resize(keep);
  // A burst (a thousand loads at once) leaves a long array behind: give its
  // memory back once it is mostly empty. The factor keeps this rare.
  if ((tasks.capacity() > 256 && tasks.size() < tasks.capacity() / 8) || (tasks.empty() && tasks.capacity() > 0))
    tasks.shrink_to_fit();
}

int32_t Coroutines::coroutineCount() { return instance()->coroutineList.count; }

bool Coroutines::Exist(const CoroutineInfoPtr& coroutineInfo) { return instance()->coroutineList.Exist(coroutineInfo); }

void Coroutines::StopCoroutine() {
  CoroutineList& list = instance()->coroutineList;
  for (int32_t i = 0; i < list.count; ++i) {
    const CoroutineInfoPtr& info = list.coroutineInfos[static_cast<size_t>(i)];
    if (info && !info->ended) info->Stop();
  }
}

void Coroutines::StopCoroutine(const void* sender) {
  CoroutineList& list = instance()->coroutineList;
  for (int32_t i = 0; i < list.count; ++i) {
    const CoroutineInfoPtr& info = list.coroutineInfos[static_cast<size_t>(i)];
    if (info && !info->ended && info->sender == sender) info->Stop();
  }
}

void Coroutines::SetCostTimeLimit(float fps, float maxCost) {
  Coroutines* self = instance();
  if (fps <= 0 || maxCost <= 0) {
    self->fpsGap = 0;
    self->maxCost = 0;
    return;
  }
  self->fpsGap = 1.0 / fps;
  self->maxCost = maxCost;
}

void Coroutines::SetNotifyHandler(CoroutineNotify handler) { instance()->notifyHandler = std::move(handler); }

bool Coroutines::NeedDelay(CoroutineInfo& info) {
  if (executeAdj && !overTime && Time::realtimeSinceStartup() - elapsedTime > maxCost) overTime = true;
  if (!overTime) return false;
  if (info.delay >= MAX_DELAY_TIMES) {
    info.delay = 0;
    return false;
  }
  if (info.delay == 0) return true;
  return info.delay < DrawDelay();
}

// The array that drives a task holds no reference to its record: a
// reference there would keep a never-ending task alive after the scheduler
// is gone. While the task runs, the task list (or the event it is parked on)
// owns the record, and a record that goes leaves the array first
// (~CoroutineInfo), so a pass never sees a freed record. An owning pointer
// to the record is taken only on the rare paths that keep or hand it on (the
// end and the parking), not on every step.
inline bool Coroutines::DriveStep(CoroutineInfo& task, double now) {
  Wait& next = task.wait_;
  ENotifyCause cause = ENotifyCause::Break;
  if (task.stopped) {
    // cause stays Break
  } else if (task.timeout > 0 && now > task.timeout) {
    cause = ENotifyCause::TimeOut;
  } else if ((executeAdj || overTime) && NeedDelay(task)) {  // NeedDelay is false with neither
    ++task.delay;
    next = Wait{};
    return true;
  } else {
    switch (task.Advance(next, now)) {
      case EExecuteState::Continue: return true;
      case EExecuteState::Pending: {
        auto ev = next.objectAs<CoroutineEvent>();
        next = Wait{};
        // No notification, stays listed; its handle reads as done, and it
        // gets a new one when it is continued.
        Release(task);
        task.coroutine = engine::Coroutine{};
        if (ev) ev->Pending(task.shared_from_this());
        return false;
      }
      case EExecuteState::Break: cause = ENotifyCause::Ok; break;
      case EExecuteState::Error: cause = ENotifyCause::Error; break;
    }
  }
  next = Wait{};
  End(task.shared_from_this(), cause);
  return false;
}

void Coroutines::End(const CoroutineInfoPtr& info, ENotifyCause cause) {
  info->ended = true;
  // A copy: the handler may replace itself while it runs.
  if (CoroutineNotify handler = info->notifyHandler ? info->notifyHandler : notifyHandler) {
    try {
      handler(info, cause);
    } catch (const std::exception& e) {
      Log::Exception(e);
    } catch (...) {
      Log::Exception(std::string_view("unknown exception in a coroutine notification"));
    }
  }
  // The notification may have started or ended other tasks: look the record up again.
  coroutineList.Remove(info);
  // Notified and unlisted: now its handle reads as done.
  Release(*info);
  // The task's routines are done with: release their frames (and what they
  // hold, such as an unfinished temporary file) now, not with the last handle.
  info->currentEnumerator = Routine{};
  info->enumeratorStack.clear();
}

}  // namespace orv
