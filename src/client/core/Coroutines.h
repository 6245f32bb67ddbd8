// SPDX-License-Identifier: MIT
// The client's scheduler for resumable tasks.
//
// A task is an engine Routine started with Coroutines::Start. On top of the
// engine's own per-frame resumption the scheduler keeps:
//   - a registry of running tasks (CoroutineList), so tasks can be stopped all
//     at once or by owner (`sender`);
//   - nesting: a routine that hands back another Routine runs it to its end
//     before it continues. The scheduler keeps the outer routines on its own
//     stack; nested routines never reach the engine.
//   - an optional time-out per task (game time);
//   - an end notification with the cause and the message of a failed step;
//   - event parking: a routine that hands back a CoroutineEvent waits until
//     somebody calls Continue on that event;
//   - an optional per-frame cost budget (SetCostTimeLimit) that postpones
//     steps when the game runs slower than a target frame rate.
//
// The scheduler drives its tasks itself: it keeps them in one array per
// point of the frame at which they resume (after a fixed step, after Update,
// at the end of the frame), and one engine routine of its own per point walks
// that array once per pass, stepping each task whose wait is over, in the
// order the tasks were listed (docs/FRAME.md). Stop requests and time-outs
// are seen at the next resumption only: a task waiting on an engine wait ends
// when the wait is over, a parked task when it is continued.
//
// Main thread only. Work finishing on another thread reaches the scheduler by
// being handed to the main thread first.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineRunner.h"

namespace orv {

class Coroutines final : public engine::Component {
  ORV_COMPONENT(Coroutines)

 public:
  // A task is postponed by the cost budget at most this many times in a row.
  static constexpr uint8_t MAX_DELAY_TIMES = 3;
  // Initial capacity of the task list, and what is added each time it is full.
  static constexpr int32_t CAPACITY_DEFAULT_SIZE = 128;
  static constexpr int32_t CAPACITY_ADD_SIZE = 128;

  // Why a task ended.
  enum class ENotifyCause : int32_t { None = 0, Ok = 1, TimeOut = 2, Break = 3, Error = 4 };
  // Result of one step of a task.
  enum class EExecuteState : int32_t { Break = 0, Continue = 1, Error = 2, Pending = 3 };

  struct ExecuteResult {
    engine::Wait current;  // the value handed back (the event for Pending)
    EExecuteState executeState = EExecuteState::Break;
  };

  class CoroutineInfo;
  using CoroutineInfoPtr = std::shared_ptr<CoroutineInfo>;
  // End notification: called once per task, with the record and the cause.
  using CoroutineNotify = std::function<void(const CoroutineInfoPtr& info, ENotifyCause cause)>;

  // The handle of one task. The scheduler owns the fields; callers read them.
  class CoroutineInfo : public std::enable_shared_from_this<CoroutineInfo> {
   public:
    CoroutineInfo() = default;
    CoroutineInfo(const CoroutineInfo&) = delete;
    CoroutineInfo& operator=(const CoroutineInfo&) = delete;
    // Leaves the scheduler's array that drives it (which does not hold it),
    // and its handle reads as done.
    ~CoroutineInfo();

   private:
    friend class Coroutines;
    // Where the scheduler drives the task, and what it waits for there. The
    // fields a pass over its array reads come first, in the first three
    // cache lines of the record.
    Coroutines* driver_ = nullptr;  // the scheduler whose array holds it; null when not driven
    int32_t slot_ = -1;             // its position in that array
    uint8_t phase_ = 0;             // which array (engine::RoutineRunner::Phase)
    int yieldFrame_ = 0;            // frame in which the wait was handed back
    uint64_t listedPass_ = 0;       // the array's engine pass count when it joined; later passes resume it

   public:
    bool stopped = false;               // stop requested
    bool ended = false;                 // finished, whatever the cause
    uint8_t delay = 0;                  // postponements in a row by the cost budget
    int32_t index = -1;                 // position in the task list; -1 when not listed
    double timeout = 0;                 // [Unit: seconds of game time] absolute deadline; 0 = none
    double lastExecuteTime = 0;         // [Unit: seconds of game time] time of the last step
    engine::Routine currentEnumerator;  // absent between a nested end and the outer's resumption
    // The handle of the task's driving now. Hand it back from another
    // routine to wait for the task's end: it reads as done once the task has
    // ended (or parks, or its driving is stopped). Empty while it is parked.
    engine::Coroutine coroutine;

   private:
    engine::Wait wait_;
    long yieldFixedStep_ = 0;  // fixed steps done when the wait was handed back
    double deadline_ = 0;      // of a wait of seconds

   public:
    std::vector<engine::Routine> enumeratorStack;  // outer routines waiting for a nested one (top = back)
    CoroutineNotify notifyHandler;                 // the task's own end notification (may be empty)
    double startTime = 0;                          // [Unit: seconds of game time] time of Start
    const void* sender = nullptr;  // owner tag for StopCoroutine(sender); compared by address
    std::string errorMessage;      // message of the exception that ended the task with Error

    // [Unit: seconds of game time] 0 once ended.
    double elapsedTime() const;
    double PendingTime() const;
    bool IsRunning() const { return !ended && index >= 0; }

    // Asks for a stop (seen at the next resumption); nothing once ended.
    void Stop();

    // One step: advances the current routine (popping an outer one first when
    // the current is absent) and classifies what it handed back.
    ExecuteResult Execute();
    // The same, handing the value straight to `current` (the scheduler's own
    // step, which spares moving it through a result).
    EExecuteState ExecuteInto(engine::Wait& current);
    EExecuteState ExecuteInto(engine::Wait& current, double now);  // `now`: Time::time()

   private:
    // The body of ExecuteInto; inline, so that the scheduler's pass steps a
    // task without a call of its own (defined in Coroutines.cpp, its one user).
    inline EExecuteState Advance(engine::Wait& current, double now);

   public:
  };

  // Dense array of the listed tasks: entries 0..count-1 are listed and each
  // one's `index` is its position; entries from count on are empty.
  class CoroutineList {
   public:
    explicit CoroutineList(int32_t initialCapacity = CAPACITY_DEFAULT_SIZE);

    // Appends; a full array grows by CAPACITY_ADD_SIZE entries.
    void Add(const CoroutineInfoPtr& info);
    // Swap-removal: the last listed task moves into the slot. A record that is
    // not listed here (index negative or its slot holds another) is ignored.
    void Remove(const CoroutineInfoPtr& info);
    // True when the record's index lies inside the array and its slot holds it.
    bool Exist(const CoroutineInfoPtr& info) const;

    int32_t capacity = 0;
    std::vector<CoroutineInfoPtr> coroutineInfos;  // length == capacity
    int32_t count = 0;
  };

  // Parking place for tasks. A routine that hands back an event (as a
  // std::shared_ptr<CoroutineEvent>) waits in the event's queue until it is
  // continued; it then resumes at once, inside the Continue call.
  class CoroutineEvent : public engine::YieldObject {
   public:
    // Queues a task (the scheduler calls this when a task parks).
    void Pending(const CoroutineInfoPtr& info);
    // Drops every parked task without resuming it.
    void Clear();
    // Resumes the oldest parked task, if any.
    void Continue();
    // Resumes the oldest min(count, parked) tasks, oldest first. Tasks that
    // park again on this event while it runs are not among them.
    void Continue(int32_t count);
    // Resumes as many tasks as were parked when it was called.
    void ContinueAll();

    int32_t pendingCount() const { return static_cast<int32_t>(pendingQueue.size()); }
    std::deque<CoroutineInfoPtr> pendingQueue;
  };

  Coroutines();
  ~Coroutines() override;

  // The scheduler; creates a scene object "Coroutines" with the component
  // (kept across scene changes) when none exists.
  static Coroutines* instance();

  // Starts a task. Its first step runs at once, inside Start.
  // [in] timeOut: seconds of game time from now; <= 0 means none.
  // [in] sender: owner tag for StopCoroutine(sender); may be null.
  static CoroutineInfoPtr Start(engine::Routine enumerator);
  static CoroutineInfoPtr Start(engine::Routine enumerator, double timeOut);
  static CoroutineInfoPtr Start(engine::Routine enumerator, CoroutineNotify notifyHandler);
  static CoroutineInfoPtr Start(engine::Routine enumerator, CoroutineNotify notifyHandler, double timeOut);
  static CoroutineInfoPtr Start(engine::Routine enumerator, CoroutineNotify notifyHandler, const void* sender);
  static CoroutineInfoPtr Start(engine::Routine enumerator, CoroutineNotify notifyHandler, const void* sender,
                                double timeOut);

  // Number of listed tasks.
  static int32_t coroutineCount();
  static bool Exist(const CoroutineInfoPtr& coroutineInfo);
  // Asks every listed task that has not ended to stop.
  static void StopCoroutine();
  // The same, for the tasks started with this sender.
  static void StopCoroutine(const void* sender);
  // Switches the cost budget on (fps > 0 and maxCost > 0) or off.
  // [in] fps: target frames per second. [in] maxCost: seconds of real time
  // that task steps may use per frame after a slow frame.
  static void SetCostTimeLimit(float fps, float maxCost);
  // Drives an existing record again, stepping it at once (used by CoroutineEvent).
  static void ResumeCoroutine(const CoroutineInfoPtr& coroutinInfo);

  // Scheduler-wide end notification, for tasks without their own.
  static void SetNotifyHandler(CoroutineNotify handler);

  // Engine calls.
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  // State of the scheduler (read by tests and tools).
  CoroutineList coroutineList;
  double elapsedTime = 0;  // [Unit: seconds of real time] taken at the per-frame tick
  double fpsGap = 0;       // [Unit: seconds] target frame interval; 0 = budget off
  double maxCost = 0;      // [Unit: seconds of real time] step time per frame once the budget is active
  bool executeAdj = false; // this frame follows a frame longer than fpsGap
  bool overTime = false;   // this frame's step budget is used up
  CoroutineNotify notifyHandler;

 private:
  using Phase = engine::RoutineRunner::Phase;
  // The tasks resumed at one point of the frame, and the engine routine that
  // walks them there.
  struct PhaseList {
    std::vector<CoroutineInfo*> tasks;  // in the order they joined; a record that goes leaves a null
    engine::Coroutine driver;
    Phase phase = Phase::Frame;
    bool primed = false;    // the driver's first step (inside its start) steps no task
    uint64_t releases = 0;  // grows when its tasks are let go: a pass under way stops walking
  };

  static engine::Handle<Coroutines> m_Instance;
  static Coroutines* current_;  // m_Instance, unlocked
  static bool DriverStep(engine::Component* owner, void* phaseList, engine::Wait& next);
  void RunPass(PhaseList& list);
  // One step of a driven task; false when it is no longer driven (ended,
  // parked). Leaves the next wait in `task.wait_`.
  inline bool DriveStep(CoroutineInfo& task, double now);  // `now`: Time::time()
  // DriveStep for the first step (inside Start or Continue), with what a
  // failing engine step does: logged, and the task no longer driven.
  inline bool GuardedStep(CoroutineInfo& task, double now);
  // After a step that wants more: notes when its wait was handed back.
  inline void MarkWait(CoroutineInfo& task, int frame, long fixedStep);
  void Join(CoroutineInfo& task, Phase phase, const engine::RoutineRunner& runner);
  // (The inline members are defined in Coroutines.cpp, their one user.)
  // The task is no longer driven: out of its array, its handle done.
  static void Release(CoroutineInfo& task);
  // Every driven task is let go (the scheduler's own routines were stopped).
  void ReleaseAll();
  void ReleaseList(PhaseList& list);
  void Launch(const CoroutineInfoPtr& info);
  bool NeedDelay(CoroutineInfo& info);
  void End(const CoroutineInfoPtr& info, ENotifyCause cause);

  PhaseList phases_[engine::RoutineRunner::PhaseCount];
};

using CoroutineInfo = Coroutines::CoroutineInfo;
using CoroutineEvent = Coroutines::CoroutineEvent;
using CoroutineNotify = Coroutines::CoroutineNotify;

const char* ToString(Coroutines::ENotifyCause cause);

}  // namespace orv
