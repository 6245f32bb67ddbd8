// SPDX-License-Identifier: MIT
#include "engine/core/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <thread>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/gfx/RenderList.h"

namespace orv::engine {

namespace {
// Owns all scene objects and components and moves them through creation, per-frame calls and
// destruction, with one live instance reachable through this pointer. RunFrame is the hub: events
// and the clock come first, then hooks, Start, fixed steps, Update, LateUpdate, drawing and
// finally the destroy queue. The phases share components_, which grows only at its end and is
// compacted in the last phase, so they can walk it by index while callbacks add to it. Destroy
// only queues; DestroyNow delivers the closing callbacks and marks the objects, and the sweep in
// ProcessDestroyQueue releases them. Instantiate builds an inactive tree, fills its fields and
// then activates it.
Engine* g_engine = nullptr;
}

Engine::Engine(std::unique_ptr<RenderDevice> device)
    : device_(std::move(device)), renderList_(std::make_unique<RenderList>()) {
  assert(!g_engine && "one engine per process");
  g_engine = this;
  MainThreadQueue::MarkMainThread();
  // device_ is non-null from here on, which lets Render and device() dereference it without a
  // check.
  if (!device_) device_ = std::make_unique<NullRenderDevice>();
  Time::frame() = Time::FrameState{};
  // Starts the clock now, so the first frame's delta covers only the time since construction.
  Time::frame().lastRealtime = Time::realtimeSinceStartup();
}

Engine::~Engine() {
  // Runs while g_engine is still set, because OnDisable and OnDestroy may call Engine::Get().
  DestroyAll();
  if (g_engine == this) g_engine = nullptr;
}

Engine& Engine::Get() {
  assert(g_engine && "no engine: create orv::engine::Engine first");
  return *g_engine;
}

bool Engine::Exists() { return g_engine != nullptr; }

// Callers go on with their next component after a throw. A std::exception is logged by its message
// alone; what and the type name serve the catch-all branch.
void Engine::SafeCall(Component& c, const char* what, const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Log::Exception(std::string(e.what()));
  } catch (...) {
    Log::Exception(std::string("unknown exception in ") + what + " of " + std::string(c.TypeName()));
  }
}

// The returned pointer is borrowed: objects_ holds the owning reference. A Transform is attached
// at once because the rest of the engine uses transform() without a null check.
GameObject* Engine::CreateGameObject(std::string name) {
  ORV_ASSERT_MAIN_THREAD();
  auto go = std::make_shared<GameObject>();
  go->name_ = std::move(name);
  objects_.push_back(go);
  go->Attach(std::make_shared<Transform>());
  return go.get();
}

void Engine::Register(std::shared_ptr<Component> component) { components_.push_back(std::move(component)); }

// A plain name matches an object at any depth, the first in objects_ order. With a slash, "A/B/C"
// looks for a root named A and hands "B/C" to its transform; if that fails, the next root named A
// is tried. Either way an object that is inactive in the hierarchy is not returned.
GameObject* Engine::Find(std::string_view name) const {
  const size_t slash = name.find('/');
  if (slash != std::string_view::npos) {
    std::string_view rootName = name.substr(0, slash);
    if (rootName.empty()) {  // "/Root/Child"
      name.remove_prefix(1);
      return Find(name);
    }
    for (const auto& go : objects_) {
      if (go->destroyed_ || go->transform()->parent() || go->name() != rootName) continue;
      if (Transform* t = go->transform()->Find(name.substr(slash + 1)); t && t->gameObject()->activeInHierarchy())
        return t->gameObject();
    }
    return nullptr;
  }
  for (const auto& go : objects_)
    if (!go->destroyed_ && go->activeInHierarchy() && go->name() == name) return go.get();
  return nullptr;
}

void Engine::Destroy(Object* object, double delay) {
  ORV_ASSERT_MAIN_THREAD();
  if (!object || object->destroyed_) return;
  if (auto* t = dynamic_cast<Transform*>(object)) object = t->gameObject();  // a Transform goes with its object
  // Only immediate requests are flagged. An object with a delay stays ordinary until it is due, so
  // Instantiate still copies it.
  if (delay <= 0) object->destroyPending_ = true;
  // The queue holds a weak reference and so does not keep the object alive. At game time 10 a
  // delay of 2 gives 12, and a negative delay counts as 0. Asking twice is harmless, since a
  // destroyed object is skipped when its second entry comes due.
  destroyQueue_.push_back({object->weak_from_this(), Time::time() + std::max(0.0, delay)});
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // The flag goes on the root because UnloadScene looks at roots only; keeping a child therefore
  // keeps its whole tree.
  object->transform()->root()->gameObject()->keepAlive_ = true;
}

// Only queues the roots, so objects_ does not change during the walk and the objects last until
// the destroy queue is processed.
void Engine::UnloadScene() {
  for (const auto& go : objects_)
    if (!go->destroyed_ && !go->transform()->parent() && !go->keepAlive_) Destroy(go.get());
}

namespace {

// A copy of one component: from the registry for declared types (its fields
// are written once the whole tree exists, so that references can be pointed
// into the copy), from Clone() for the others.
struct ComponentCopy {
  std::shared_ptr<Component> copy;
  // True while the copy has only what its maker gave it: its fields must still be written by
  // TypeRegistry::CopyFields.
  bool fromRegistry = false;
};
ComponentCopy CopyOf(const Component& c) {
  const TypeInfo& t = c.Type();
  if (t.declared && t.make) return {t.make(), true};
  return {c.Clone(), false};
}

struct TreeCopy {
  // From each original object, transform and component to its copy; CopyFields uses it to redirect
  // references.
  ObjectMap map;
  std::vector<std::pair<const Component*, Component*>> fields;  // written after the tree is built
};

// Expects dst to be inactive and to have its plain Transform already. Recursion is depth first,
// which puts a parent's entries in tree.fields ahead of its children's.
void CopyTree(Engine& engine, const GameObject* src, GameObject* dst, TreeCopy& tree) {
  tree.map[src] = dst;
  dst->setLayer(src->layer());
  dst->setTag(src->tag());
  Transform* st = src->transform();
  // A specialised transform (RectTransform) is copied first; it replaces the
  // plain one the copy was made with.
  if (typeid(*st) != typeid(Transform)) {
    if (auto tc = CopyOf(*st); tc.copy) dst->Attach(std::move(tc.copy));
  }
  // Read only after the Attach above, which may have replaced the transform.
  Transform* dt = dst->transform();
  tree.map[st] = dt;
  // Registry fields can be copied only between equal types. If a specialised transform could not
  // be copied, dst still has the plain one and just position, rotation and scale carry over.
  if (st->Type().declared && &st->Type() == &dt->Type()) {
    tree.fields.emplace_back(st, dt);
  } else {
    dt->setLocalPosition(st->localPosition());
    dt->setLocalRotation(st->localRotation());
    dt->setLocalScale(st->localScale());
  }
  for (const auto& c : src->components()) {
    // The transform was handled above, and components about to be destroyed are left out of the
    // copy.
    if (c.get() == st || c->IsDestroyPending()) continue;
    auto cc = CopyOf(*c);
    if (!cc.copy) continue;
    Component* raw = dst->Attach(std::move(cc.copy));
    tree.map[c.get()] = raw;
    if (cc.fromRegistry) tree.fields.emplace_back(c.get(), raw);
  }
  for (Transform* child : st->children()) {
    GameObject* sc = child->gameObject();
    if (sc->IsDestroyPending()) continue;
    GameObject* dc = engine.CreateGameObject(sc->name());
    // Inactive while it is parented and filled. Restoring the flag afterwards wakes nothing,
    // because the root of the copy is still inactive.
    dc->SetActive(false);
    dc->transform()->SetParent(dt, false);
    CopyTree(engine, sc, dc, tree);
    dc->SetActive(sc->activeSelf());
  }
}
}  // namespace

GameObject* Engine::Instantiate(const GameObject* original, Transform* parent) {
  ORV_ASSERT_MAIN_THREAD();
  if (!original || original->destroyed_) return nullptr;
  GameObject* copy = CreateGameObject(original->name() + "(Clone)");
  // Built inactive so that Awake runs once the whole copy exists, fields included.
  copy->SetActive(false);
  if (parent) copy->transform()->SetParent(parent, false);
  TreeCopy tree;
  CopyTree(*this, original, copy, tree);
  // Parents before children, and on each object its transform first: a rect
  // transform's setters read the parent's rectangle.
  for (auto& [from, to] : tree.fields) TypeRegistry::CopyFields(*from, *to, &tree.map);
  // This is what sets off Awake and OnEnable, so it must follow CopyFields. A copy of an inactive
  // original stays inactive.
  copy->SetActive(original->activeSelf());
  return copy;
}

int Engine::AddEventHandler(EventHandler handler) {
  const int id = nextHandlerId_++;
  eventHandlers_.emplace_back(id, std::move(handler));
  return id;
}

void Engine::RemoveEventHandler(int id) {
  eventHandlers_.erase(std::remove_if(eventHandlers_.begin(), eventHandlers_.end(),
                                      [id](const auto& p) { return p.first == id; }),
                       eventHandlers_.end());
}

namespace {
int NextHookId() {
  static int nextId = 1;  // process-wide, see Engine.h
  return nextId++;
}
}  // namespace

int Engine::AddFrameHook(FrameHook hook) {
  const int id = NextHookId();
  frameHooks_.emplace_back(id, std::move(hook));
  return id;
}

int Engine::AddPreRenderHook(FrameHook hook) {
  const int id = NextHookId();
  preRenderHooks_.emplace_back(id, std::move(hook));
  return id;
}

void Engine::RemoveFrameHook(int id) {
  // Both lists draw ids from one counter, so an id matches a hook in at most one of them; an
  // unknown id removes nothing.
  for (auto* list : {&frameHooks_, &preRenderHooks_})
    list->erase(std::remove_if(list->begin(), list->end(), [id](const auto& p) { return p.first == id; }), list->end());
}

bool Engine::HasFrameHook(int id) const {
  for (const auto* list : {&frameHooks_, &preRenderHooks_})
    if (std::any_of(list->begin(), list->end(), [id](const auto& p) { return p.first == id; })) return true;
  return false;
}

void Engine::RunFrameHooks(const std::vector<std::pair<int, FrameHook>>& list) {
  // A hook may add or remove hooks: walk a copy, kept from frame to frame so
  // that a frame allocates nothing for it (a hook that runs the hooks again
  // gets a copy of its own).
  std::vector<std::pair<int, FrameHook>> local;
  auto& hooks = hookScratchInUse_ ? local : hookScratch_;
  const bool outer = !hookScratchInUse_;
  hookScratchInUse_ = true;
  // The pass is fixed here: a hook removed during it still runs this time, and one added waits for
  // the next pass.
  hooks.assign(list.begin(), list.end());
  struct Release {
    Engine* e;
    bool outer;
    ~Release() {
      if (!outer) return;
      // Drops the copied closures, so that a removed hook's captures do not linger, but keeps the
      // capacity for the next frame.
      e->hookScratch_.clear();
      e->hookScratchInUse_ = false;
    }
  } release{this, outer};
  for (auto& [id, hook] : hooks) {
    try {
      hook();
    } catch (const std::exception& e) {
      Log::Exception(e);
    } catch (...) {
      Log::Exception(std::string("unknown exception in a frame hook"));
    }
  }
}

template <class F>
void Engine::ForEachActive(F&& f) {
  // Components added during the walk are appended; they join from the next phase.
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    // A raw pointer is enough: an append may move the vector's storage but not the component, and
    // components_ is not compacted until the frame's last phase.
    Component* c = components_[i].get();
    // Tested just before each call, since an earlier component's callback may have disabled or
    // destroyed this one.
    if (c->destroyed_ || !c->started_ || !c->isActiveAndEnabled()) continue;
    f(*c);
  }
}

void Engine::AdvanceTime() {
  auto& fs = Time::frame();
  const double now = Time::realtimeSinceStartup();
  double unscaled = std::max(0.0, now - fs.lastRealtime);
  // Stored before the cap below, so time lost to a long stall is dropped and not made up in later
  // frames.
  fs.lastRealtime = now;
  unscaled = std::min(unscaled, Time::maximumDeltaTime());
  fs.unscaledDeltaTime = unscaled;
  // With a timeScale of 0.5, 0.04 s of real time adds 0.02 s of game time.
  fs.deltaTime = unscaled * fs.timeScale;
  fs.time += fs.deltaTime;
  fs.frameCount += 1;
}

void Engine::PushEvent(const SDL_Event& event) { pushedEvents_.push_back(event); }

void Engine::DispatchEvent(const SDL_Event& ev) {
  // A handler may add or remove handlers (its own included) while it runs:
  // call a copy, and index afresh each time.
  for (size_t i = 0; i < eventHandlers_.size(); ++i) {
    const EventHandler handler = eventHandlers_[i].second;
    // A consumed event skips the handling below too: a handler that returns true for SDL_QUIT
    // keeps the engine running.
    if (handler(ev)) return;
  }
  if (ev.type == SDL_QUIT) quitRequested_ = true;
  if (ev.type == SDL_WINDOWEVENT) {
    if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocused(true);
    if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocused(false);
    if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) SetPaused(true);
    if (ev.window.event == SDL_WINDOWEVENT_RESTORED) SetPaused(false);
  }
}

void Engine::PumpEvents() {
  SDL_Event ev;
  while (device_->PollEvent(ev)) DispatchEvent(ev);
  // Events queued while these run wait for the next frame.
  pumpingEvents_.swap(pushedEvents_);
  for (const SDL_Event& e : pumpingEvents_) DispatchEvent(e);
  // Must be empty before the next swap, or these events would be dispatched again. The two vectors
  // trade places and keep their capacity.
  pumpingEvents_.clear();
}

// Whatever is left over carries into later frames: with a step of 0.02 and fixedTime at 0, a game
// time of 0.05 runs steps to 0.02 and 0.04 and leaves 0.01.
void Engine::RunFixedSteps() {
  auto& fs = Time::frame();
  const double step = Time::fixedDeltaTime();
  // A small tolerance keeps 0.02 + 0.02 + ... from losing a step to rounding.
  while (fs.fixedTime + step <= fs.time + 1e-9) {
    fs.fixedTime += step;
    fs.inFixedStep = true;
    ++fixedSteps_;
    ForEachActive([this](Component& c) { SafeCall(c, "FixedUpdate", [&] { c.FixedUpdate(); }); });
    routines_.ResumeAfterFixedStep(fixedSteps_);
    fs.inFixedStep = false;
  }
}

void Engine::StartPending() {
  // Start may add components; their Start waits for the next frame.
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    auto c = components_[i];
    if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
    // Set before the call, so Start is never repeated, even if it throws; the component then still
    // gets its updates.
    c->started_ = true;
    SafeCall(*c, "Start", [&] { c->Start(); });
  }
}

void Engine::RunFrame() {
  ORV_ASSERT_MAIN_THREAD();
  PumpEvents();
  AdvanceTime();
  // Work other threads handed over, then the services' hooks.
  MainThreadQueue::Drain();
  RunFrameHooks(frameHooks_);
  StartPending();
  RunFixedSteps();
  ForEachActive([this](Component& c) { SafeCall(c, "Update", [&] { c.Update(); }); });
  routines_.ResumeAfterUpdate(Time::frameCount());
  ForEachActive([this](Component& c) { SafeCall(c, "LateUpdate", [&] { c.LateUpdate(); }); });
  RunFrameHooks(preRenderHooks_);
  Render();
  routines_.ResumeEndOfFrame(Time::frameCount());
  // Last, so that component pointers used by the earlier phases stay valid for the whole frame.
  ProcessDestroyQueue();
}

void Engine::Render() { renderList_->Render(*device_); }

int Engine::Run(int maxFrames) {
  using clock = std::chrono::steady_clock;
  int frames = 0;
  auto next = clock::now();
  while (!quitRequested_ && (maxFrames < 0 || frames < maxFrames)) {
    const auto start = clock::now();
    RunFrame();
    frameTimes_.Add(std::chrono::duration<double, std::milli>(clock::now() - start).count());
    ++frames;
    if (targetFrameRate_ > 0) {
      // Counted from the previous deadline, not from now, so small oversleeps do not add up. At 30
      // frames per second, 10 ms of work leaves about 23 ms to wait.
      next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate_));
      const auto now = clock::now();
      if (next > now)
        std::this_thread::sleep_until(next);
      else
        next = now;  // running late: do not try to catch up
    }
  }
  return frames;
}

// There is no comparison with the old state, so a repeated notice is delivered again. Components
// whose Start has not run yet receive it too.
void Engine::SetPaused(bool paused) {
  paused_ = paused;
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    auto c = components_[i];
    if (c->destroyed_ || !c->isActiveAndEnabled()) continue;
    SafeCall(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  }
}

void Engine::SetFocused(bool focused) {
  focused_ = focused;
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    auto c = components_[i];
    if (c->destroyed_ || !c->isActiveAndEnabled()) continue;
    SafeCall(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
  }
}

void Engine::DestroyNow(Component* c) {
  if (c->destroyed_) return;
  c->destroyPending_ = true;
  if (c->enabledCalled_) {
    // Cleared before the call, so a nested path that tests the flag cannot deliver OnDisable
    // twice.
    c->enabledCalled_ = false;
    SafeCall(*c, "OnDisable", [&] { c->OnDisable(); });
    c->EnabledStateChanged(false);
  }
  // After OnDisable and before OnDestroy, so routines started in OnDisable are stopped as well.
  routines_.StopAll(c);
  if (c->awakened_) SafeCall(*c, "OnDestroy", [&] { c->OnDestroy(); });
  c->destroyed_ = true;
  componentsRemoved_ = true;
}

void Engine::DestroyNow(GameObject* go) {
  if (go->destroyed_) return;
  go->destroyPending_ = true;
  // Children first, so that a component's OnDestroy still sees its parent.
  auto children = go->transform()->children();
  for (Transform* child : children) DestroyNow(child->gameObject());
  // From the last component to the first: three components go in the order 2, 1, 0.
  for (size_t i = go->components_.size(); i-- > 0;) DestroyNow(go->components_[i].get());
  go->transform()->DetachFromParent();
  go->destroyed_ = true;
}

void Engine::ProcessDestroyQueue() {
  if (!destroyQueue_.empty()) {
    const double now = Time::time();
    // OnDestroy may ask for more destruction: take the due entries first.
    std::vector<std::shared_ptr<Object>> due;
    // Entries not yet due move to the front, and the due ones keep their request order at the
    // back. At time 2, entries for 1.5, 3 and 2 become 3 | 1.5, 2.
    auto it = std::stable_partition(destroyQueue_.begin(), destroyQueue_.end(),
                                    [now](const PendingDestroy& p) { return p.at > now + 1e-12; });
    for (auto i = it; i != destroyQueue_.end(); ++i)
      if (auto o = i->object.lock()) due.push_back(std::move(o));
    destroyQueue_.erase(it, destroyQueue_.end());
    for (auto& o : due) {
      if (auto* go = dynamic_cast<GameObject*>(o.get()))
        DestroyNow(go);
      else if (auto* c = dynamic_cast<Component*>(o.get())) {
        if (dynamic_cast<Transform*>(c)) continue;
        DestroyNow(c);
        auto& list = c->gameObject()->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
      } else if (!o->destroyed_) {
        o->destroyed_ = true;
        o->ReleaseResources();
      }
    }
  }
  if (componentsRemoved_) {
    componentsRemoved_ = false;
    // The lists are swept once per batch, and only after something was marked, not once for each
    // destroyed object.
    components_.erase(std::remove_if(components_.begin(), components_.end(),
                                     [](const auto& c) { return c->destroyed_; }),
                      components_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& g) { return g->destroyed_; }),
                   objects_.end());
  }
}

void Engine::DestroyAll() {
  // First, so that no routine resumes on a half-destroyed scene.
  routines_.StopEverything();
  auto roots = objects_;
  for (auto& go : roots)
    if (!go->transform()->parent()) DestroyNow(go.get());
  // Catches objects the walk from the roots did not reach; for those already destroyed it returns
  // at once.
  for (auto& go : roots) DestroyNow(go.get());
  components_.clear();
  objects_.clear();
  destroyQueue_.clear();
}

}  // namespace orv::engine
