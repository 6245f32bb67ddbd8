// SPDX-License-Identifier: MIT
#include "engine/ui/CanvasUpdateRegistry.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

namespace {

// Keeps the pending UI work behind the registry's static functions and works it off in a fixed
// order. Register calls only queue handles, so an object that is gone by the time its turn comes
// resolves to null and is skipped. PerformUpdate, installed by EnsureHooked as a pre-render hook,
// updates the root canvases' trees, then the layouts, then the meshes, so that meshes are built
// after sizes have settled.
struct State {
  std::vector<Handle<Graphic>> graphics;
  std::vector<Handle<RectTransform>> layouts;
  uint64_t treeSerial = 1;
  bool inLayout = false;
  bool inGraphics = false;
  int hookId = 0;
  CanvasUpdateRegistry::Counters counters;
};

State& S() {
  // Built on first use, so it is ready whichever caller comes first.
  static State s;
  return s;
}

int Depth(Transform* t) {
  int d = 0;
  for (Transform* p = t->parent(); p; p = p->parent()) ++d;
  return d;
}

void UpdateTrees() {
  // By index, not a copy (this runs every frame, more than once): a canvas
  // enabled meanwhile is appended and still seen; one disabled meanwhile
  // may make the walk skip the next, which the next frame catches up.
  const auto& canvases = Canvas::ActiveCanvases();
  for (size_t i = 0; i < canvases.size(); ++i) {
    Canvas* c = canvases[i];
    if (c->isActiveAndEnabled() && c->isRootCanvas()) c->UpdateTree();
  }
}

void RebuildLayouts() {
  State& s = S();
  if (s.layouts.empty()) return;
  auto queue = std::move(s.layouts);
  s.layouts.clear();
  std::vector<RectTransform*> roots;
  // Registration does not filter duplicates; a root queued five times is laid out once.
  for (auto& h : queue)
    if (RectTransform* r = h.get(); r && std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
  // Parents go first; roots of equal depth keep the order they were queued in.
  std::stable_sort(roots.begin(), roots.end(), [](RectTransform* a, RectTransform* b) { return Depth(a) < Depth(b); });
  s.inLayout = true;
  for (RectTransform* r : roots) {
    // The request of an inactive root is dropped, not kept for later.
    if (!r->gameObject()->activeInHierarchy()) continue;
    ++s.counters.layoutRebuilds;
    LayoutRebuilder::ForceRebuildLayoutImmediate(r);
  }
  s.inLayout = false;
}

}  // namespace

void CanvasUpdateRegistry::RegisterForGraphicRebuild(Graphic* g) {
  // queued_ keeps a graphic from entering the queue twice.
  if (!g || g->queued_) return;
  g->queued_ = true;
  S().graphics.emplace_back(g);
}

void CanvasUpdateRegistry::RegisterForLayoutRebuild(RectTransform* root) {
  State& s = S();
  if (!root || s.inLayout) return;
  s.layouts.emplace_back(root);
}

void CanvasUpdateRegistry::NoteTreeChanged() { ++S().treeSerial; }
// The sum lets a caller watch one number for both kinds of change.
uint64_t CanvasUpdateRegistry::treeSerial() { return S().treeSerial + Transform::hierarchySerial(); }

bool CanvasUpdateRegistry::IsRebuildingLayout() { return S().inLayout; }

const CanvasUpdateRegistry::Counters& CanvasUpdateRegistry::counters() { return S().counters; }
CanvasUpdateRegistry::Counters& CanvasUpdateRegistry::mutableCounters() { return S().counters; }

void CanvasUpdateRegistry::RebuildGraphics() {
  State& s = S();
  s.inGraphics = true;
  // A mesh build may queue more graphics (a modifier touching another): go
  // round until the queue stays empty, a few times at most.
  for (int round = 0; round < 4 && !s.graphics.empty(); ++round) {
    // Emptied before the walk, so graphics queued by a rebuild wait for the next round. Those
    // still queued after the fourth round stay for the next call.
    auto queue = std::move(s.graphics);
    s.graphics.clear();
    for (auto& h : queue) {
      Graphic* g = h.get();
      if (!g) continue;
      // Cleared before Rebuild, so the graphic can be queued again while it builds.
      g->queued_ = false;
      if (!g->verticesDirty() || !g->isActiveAndEnabled()) continue;
      ++s.counters.meshRebuilds;
      g->Rebuild();
    }
  }
  s.inGraphics = false;
}

void CanvasUpdateRegistry::PerformLayoutUpdate() {
  UpdateTrees();
  RebuildLayouts();
}

void CanvasUpdateRegistry::PerformUpdate() {
  PerformLayoutUpdate();
  RebuildGraphics();
}

void CanvasUpdateRegistry::EnsureHooked() {
  if (!Engine::Exists()) return;
  State& s = S();
  Engine& e = Engine::Get();
  // An id alone is not enough: the current engine must still know the hook, otherwise it is added
  // again.
  if (s.hookId && e.HasFrameHook(s.hookId)) return;
  s.hookId = e.AddPreRenderHook(&CanvasUpdateRegistry::PerformUpdate);
}

}  // namespace orv::engine
