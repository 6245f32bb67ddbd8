// SPDX-License-Identifier: MIT
// The scheduler's driving routine, the task list and event parking.
//
// One thing differs from a naive reading of "start the driving routine, then
// list the record": the engine runs a routine's first step inside
// StartCoroutine, so a task that ends in its first step would be unlisted
// before it was listed and then stay in the list for ever. The record is
// therefore listed first and driven second.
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

namespace {

// Records of ended tasks are kept for the next ones, so that a burst of tasks
// costs no heap allocation per task once a burst of that size has run, and
// takes no fresh pages from the kernel. Each scheduler tick gives back half
// of what the last frame left unused, so an idle scheduler holds none after a
// few frames. Used by the thread that first took a record (the main thread);
// on any other thread records come from and go to the heap directly.
class RecordStore {
 public:
  static RecordStore& Get() {
    static RecordStore* store = new RecordStore;  // never destroyed: records may outlive static destruction
    return *store;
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

template <class T>
struct RecordAllocator {
  using value_type = T;
  RecordAllocator() = default;
  template <class U>
  RecordAllocator(const RecordAllocator<U>&) {}  // NOLINT: rebinding converts implicitly
  T* allocate(size_t n) { return static_cast<T*>(RecordStore::Get().Take(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { RecordStore::Get().Give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const RecordAllocator<U>&) const {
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
  // An ended task's routine ended with the step that ended it.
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

Coroutines::EExecuteState Coroutines::CoroutineInfo::ExecuteInto(Wait& out) {
  out = Wait{};
  lastExecuteTime = Time::time();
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
  const auto slot = static_cast<size_t>(info->index);
  const auto last = static_cast<size_t>(count - 1);
  // Move the last first and clear its slot, then unlist the record: this order
  // also holds when the record is the last one.
  coroutineInfos[slot] = coroutineInfos[last];
  coroutineInfos[slot]->index = static_cast<int32_t>(slot);
  coroutineInfos[last].reset();
  info->index = -1;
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

Coroutines::Coroutines() = default;
Coroutines::~Coroutines() = default;

Coroutines* Coroutines::instance() {
  if (Coroutines* c = m_Instance.get()) return c;
  engine::GameObject* go = engine::GameObject::Create("Coroutines");
  engine::Engine::Get().DontDestroyOnLoad(go);
  auto* c = go->AddComponent<Coroutines>();
  m_Instance = c;  // Awake has set it already when the object is active; this covers an inactive parent
  return c;
}

void Coroutines::Awake() { m_Instance = this; }

void Coroutines::Start() { elapsedTime = Time::realtimeSinceStartup(); }

void Coroutines::Update() {
  RecordStore::Get().Tick();
  elapsedTime = Time::realtimeSinceStartup();
  overTime = false;
  executeAdj = fpsGap > 0 && Time::deltaTime() > fpsGap;
}

void Coroutines::OnDestroy() {
  if (m_Instance.get() == this) m_Instance.reset();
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
  auto info = std::allocate_shared<CoroutineInfo>(RecordAllocator<CoroutineInfo>{});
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
  // The driving routine is a step function: one engine resumption steps the
  // task directly, with no coroutine frame of its own in between.
  engine::Coroutine c = StartCoroutine(engine::RoutineStep::Unowned(&Coroutines::StepTask, info.get()));
  // The first step already ran. A task that parked in it has no driving
  // routine until it is continued, so it keeps its handle cleared.
  if (c.IsDone() && !info->ended) return;
  info->coroutine = std::move(c);
}

void Coroutines::ResumeCoroutine(const CoroutineInfoPtr& coroutinInfo) {
  if (!coroutinInfo) return;
  instance()->Launch(coroutinInfo);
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

// The driving routine holds no reference to its record: the record keeps the
// routine's handle (`coroutine`), and a reference back would keep a
// never-ending task alive after the scheduler is gone. While the task runs,
// the task list (or the event it is parked on) owns the record, and a record
// that goes stops its driving routine first (~CoroutineInfo), so a step never
// sees a freed record.
bool Coroutines::StepTask(engine::Component* owner, void* record, Wait& next) {
  return static_cast<Coroutines*>(owner)->DriveStep(*static_cast<CoroutineInfo*>(record), next);
}

// An owning pointer to the record is taken only on the rare paths that keep
// or hand it on (the end and the parking), not on every step.
bool Coroutines::DriveStep(CoroutineInfo& task, Wait& next) {
  ENotifyCause cause = ENotifyCause::Break;
  if (task.stopped) {
    // cause stays Break
  } else if (task.timeout > 0 && Time::time() > task.timeout) {
    cause = ENotifyCause::TimeOut;
  } else if ((executeAdj || overTime) && NeedDelay(task)) {  // NeedDelay is false with neither
    ++task.delay;
    next = Wait{};
    return true;
  } else {
    switch (task.ExecuteInto(next)) {
      case EExecuteState::Continue: return true;
      case EExecuteState::Pending:
        if (auto ev = next.objectAs<CoroutineEvent>()) ev->Pending(task.shared_from_this());
        next = Wait{};
        task.coroutine = engine::Coroutine{};
        return false;  // no notification, stays listed
      case EExecuteState::Break: cause = ENotifyCause::Ok; break;
      case EExecuteState::Error: cause = ENotifyCause::Error; break;
    }
  }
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
  // The task's routines are done with: release their frames (and what they
  // hold, such as an unfinished temporary file) now, not with the last handle.
  info->currentEnumerator = Routine{};
  info->enumeratorStack.clear();
}

}  // namespace orv
