// SPDX-License-Identifier: MIT
// The engine: owns the scene objects, runs the frame loop, drives routines
// and carries out deferred destruction. One engine per process; Engine::Get()
// reaches it from anywhere on the main thread.
//
// One frame (RunFrame), in this order:
//   1. events (window, input) and the clock: game time, frame delta
//   2. Start of components that have not started yet
//   3. fixed steps of 0.02 s, as many as elapsed game time asks:
//        FixedUpdate of every component, then routines waiting for a fixed step
//   4. Update
//   5. routines waiting for the next frame, seconds, operations, handles
//   6. LateUpdate
//   7. render
//   8. routines waiting for the end of the frame
//   9. deferred destruction
// docs/FRAME.md has the details.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FrameTimes.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineRunner.h"
#include "engine/gfx/RenderDevice.h"

union SDL_Event;

namespace orv::engine {

class RenderList;

class Engine {
 public:
  // device: nullptr gives a null device (nothing drawn). Installs itself as
  // the process's engine; there must be no other alive.
  explicit Engine(std::unique_ptr<RenderDevice> device = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();
  static bool Exists();

  // One frame, no pacing (tests step this by hand).
  void RunFrame();
  // Frames paced to targetFrameRate until Quit, window close or maxFrames
  // frames (< 0: no limit). Returns the number of frames run.
  int Run(int maxFrames = -1);
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Frames per second the paced loop aims at; <= 0 runs unpaced.
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  // Work time of each frame Run ran (without the wait for the next frame).
  const FrameTimes& frameTimes() const { return frameTimes_; }
  FrameTimes& frameTimes() { return frameTimes_; }

  // Application notices, delivered to every component.
  void SetPaused(bool paused);
  void SetFocused(bool focused);
  bool paused() const { return paused_; }

  GameObject* CreateGameObject(std::string name = "GameObject");
  GameObject* Find(std::string_view name) const;
  // Destroys a GameObject (with its children) or a Component at the end of
  // the frame, or `delay` seconds of game time later.
  void Destroy(Object* object, double delay = 0.0);
  // Copies an object tree; the copy's root is named "<name>(Clone)" and is
  // put under `parent` (local values kept) or at the root. Components are
  // copied through the type registry (their declared fields); a reference
  // to an object or component inside the original tree points to its copy
  // in the copied tree, a reference outside it is kept. Awake and OnEnable
  // of the copy run once the whole copy exists.
  GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
  void DontDestroyOnLoad(GameObject* object);
  // Destroys every root object not kept alive (a scene change).
  void UnloadScene();
  const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }

  RoutineRunner& routines() { return routines_; }
  Coroutine StartCoroutine(Routine routine) { return routines_.Start(std::move(routine), nullptr); }

  RenderDevice& device() { return *device_; }
  // What is drawn each frame: renderers, cameras, overlay passes.
  RenderList& renderList() { return *renderList_; }
  // Called for every window/input event before the engine's own handling;
  // return true to consume it.
  using EventHandler = std::function<bool(const SDL_Event&)>;
  int AddEventHandler(EventHandler handler);
  void RemoveEventHandler(int id);
  // Queues an input event as if the window had sent it: it goes through the
  // event handlers and the engine's own handling at the start of the next
  // frame, after the window's own events (scripted input, orv-client --input).
  void PushEvent(const SDL_Event& event);

  long fixedStepCount() const { return fixedSteps_; }

  // Work run once per frame right after the clock has advanced (step 2 of
  // the frame), before Start and the fixed steps: services that poll outside
  // work (the web requests) hook in here. An exception is written to the log.
  // Ids are unique for the whole process, so a service can tell whether its
  // hook is still installed on the engine that exists now.
  using FrameHook = std::function<void()>;
  int AddFrameHook(FrameHook hook);
  // Work run in the pre-render phase, after LateUpdate and before drawing
  // (the UI's rebuild queue). Same ids as frame hooks; RemoveFrameHook and
  // HasFrameHook take either.
  int AddPreRenderHook(FrameHook hook);
  void RemoveFrameHook(int id);
  bool HasFrameHook(int id) const;

  // Internal.
  void Register(std::shared_ptr<Component> component);
  // A component was dropped outside the destroy queue; sweep the lists at the
  // end of the frame.
  void NoteComponentRemoved() { componentsRemoved_ = true; }
  // Runs a lifecycle call; an exception is written to the log and the
  // engine goes on (as every engine does with a failing behaviour).
  void SafeCall(Component& c, const char* what, const std::function<void()>& call);

 private:
  struct PendingDestroy {
    std::weak_ptr<Object> object;
    double at;
  };
  void AdvanceTime();
  void RunFrameHooks(const std::vector<std::pair<int, FrameHook>>& list);
  void PumpEvents();
  void DispatchEvent(const SDL_Event& event);
  void RunFixedSteps();
  void StartPending();
  template <class F>
  void ForEachActive(F&& f);
  void Render();
  void ProcessDestroyQueue();
  void DestroyNow(GameObject* go);
  void DestroyNow(Component* c);
  void DestroyAll();

  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<RenderList> renderList_;
  std::vector<std::shared_ptr<GameObject>> objects_;
  std::vector<std::shared_ptr<Component>> components_;
  std::vector<PendingDestroy> destroyQueue_;
  RoutineRunner routines_;
  std::vector<std::pair<int, EventHandler>> eventHandlers_;
  std::vector<SDL_Event> pushedEvents_, pumpingEvents_;
  std::vector<std::pair<int, FrameHook>> frameHooks_;
  std::vector<std::pair<int, FrameHook>> preRenderHooks_;
  std::vector<std::pair<int, FrameHook>> hookScratch_;  // RunFrameHooks' copy of a list
  bool hookScratchInUse_ = false;
  int nextHandlerId_ = 1;
  int targetFrameRate_ = 30;
  FrameTimes frameTimes_;
  long fixedSteps_ = 0;
  bool quitRequested_ = false;
  bool paused_ = false;
  bool focused_ = true;
  bool componentsRemoved_ = false;
};

}  // namespace orv::engine
