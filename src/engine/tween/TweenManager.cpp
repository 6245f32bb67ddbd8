// SPDX-License-Identifier: MIT
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace orv::engine {
namespace {

// Holds the shared list of tweens and walks it once per frame from an engine hook. Callbacks run
// during the walk and may add or kill tweens, so Remove only blanks an entry while updating is
// set, and Update sweeps the blanks and killed tweens at the end.
std::vector<std::shared_ptr<Tween>>& List() {
  static std::vector<std::shared_ptr<Tween>> list;
  return list;
}
int hookId = 0;
bool updating = false;

}  // namespace

void TweenManager::EnsureHook() {
  if (!Engine::Exists()) return;
  auto& engine = Engine::Get();
  // The id may come from an engine that is gone, so it is checked against the running one before
  // being relied on.
  if (hookId && engine.HasFrameHook(hookId)) return;
  hookId = engine.AddFrameHook([] { Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
}

void TweenManager::Add(const std::shared_ptr<Tween>& tween) {
  if (!tween) return;
  EnsureHook();
  List().push_back(tween);
}

void TweenManager::Remove(const Tween* tween) {
  auto& list = List();
  for (auto& t : list)
    if (t.get() == tween) {
      // While the list is being walked, leave a hole that the walk sweeps.
      if (updating) t = nullptr;
      else t = list.back(), list.pop_back();
      return;
    }
}

void TweenManager::Update(double dt, double unscaledDt) {
  auto& list = List();
  updating = true;
  // Tweens made by callbacks join the end and first play next frame.
  const size_t n = list.size();
  for (size_t i = 0; i < n && i < list.size(); ++i) {
    // This copy keeps the tween alive if a callback removes it, and stays valid if Add reallocates
    // the list.
    std::shared_ptr<Tween> t = list[i];
    if (!t) continue;
    t->Advance(t->unscaledTime() ? unscaledDt : dt);
  }
  updating = false;
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& t) { return !t || !t->IsActive(); }), list.end());
}

int TweenManager::KillAll(bool complete) {
  // Kill calls back into Remove, which reorders the list, so the loop goes over a copy.
  auto copy = List();
  int n = 0;
  for (auto& t : copy)
    if (t && t->IsActive()) t->Kill(complete), ++n;
  return n;
}

int TweenManager::Kill(const Object* target, bool complete) {
  auto copy = List();
  int n = 0;
  // A null target matches tweens that have no living target.
  for (auto& t : copy)
    if (t && t->IsActive() && t->target() == target) t->Kill(complete), ++n;
  return n;
}

int TweenManager::ActiveCount() {
  int n = 0;
  for (auto& t : List())
    if (t && t->IsActive()) ++n;
  return n;
}

void TweenManager::Reset() {
  List().clear();
  hookId = 0;
}

}  // namespace orv::engine
