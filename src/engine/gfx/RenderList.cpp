// SPDX-License-Identifier: MIT
#include "engine/gfx/RenderList.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/gfx/SortingGroup.h"
#include "engine/gfx/SortingLayer.h"

namespace orv::engine {

// Keeps the registered renderers, cameras, groups and overlays and draws a frame from them. Build
// asks each renderer for its bounds, stores an item for it and sorts small entries by packed keys;
// Draw then walks the cameras by depth, runs the sorted entries past each one's mask and view, and
// finishes with overlays and queued callbacks. Build must come before Draw, as Render does it,
// since Draw reuses the items of the last Build. The drawing_ flag tells Remove when it must also
// blank items.
void RenderList::Add(Renderer* r) {
  if (r->renderListIndex >= 0) return;
  r->renderListIndex = static_cast<int>(renderers_.size());
  renderers_.push_back(r);
}

void RenderList::Remove(Renderer* r) {
  const int i = r->renderListIndex;
  if (i < 0 || i >= static_cast<int>(renderers_.size()) || renderers_[i] != r) return;
  // The last renderer fills the gap, so removal takes constant time and list order means nothing.
  // Its index is updated before r's is reset; when r is itself the last, the final -1 must win.
  renderers_[i] = renderers_.back();
  renderers_[i]->renderListIndex = i;
  renderers_.pop_back();
  r->renderListIndex = -1;
  // Leaving while the frame is drawn (a renderer disabling another): drop it
  // from this frame's items too. Outside the draw the items are stale anyway.
  if (drawing_)
    for (Item& it : items_)
      if (it.renderer == r) it.renderer = nullptr;
}

void RenderList::AddCamera(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void RenderList::RemoveCamera(Camera* c) { cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end()); }

void RenderList::AddGroup(SortingGroup* g) { groups_[g->gameObject()] = g; }
void RenderList::RemoveGroup(SortingGroup* g) {
  auto it = groups_.find(g->gameObject());
  // Erases only if the entry is still g, as another group added for the same object would have
  // replaced it.
  if (it != groups_.end() && it->second == g) groups_.erase(it);
}

int RenderList::LayerValue(int id) const {
  return id >= 0 && id < static_cast<int>(layerValues_.size()) ? layerValues_[id] : 0;
}

// Walks from the renderer's own object towards the root and stops at the first group, so the
// nearest one wins and outer groups have no say.
SortingGroup* RenderList::GroupOf(const Renderer* r) const {
  for (const Transform* t = r->transform(); t; t = t->parent())
    if (auto it = groups_.find(t->gameObject()); it != groups_.end()) return it->second;
  return nullptr;
}

void RenderList::AddOverlay(OverlayPass* o) {
  if (std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end()) overlays_.push_back(o);
}
void RenderList::RemoveOverlay(OverlayPass* o) {
  overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), o), overlays_.end());
}

// Sort key, highest bits first: 8 for layer, 16 for order, 32 for depth, 8 for batch key. Layer
// and order are shifted to be unsigned, so order -5 becomes 32763 and sorts before order 0 at
// 32768; values beyond the range are clamped and tie. For depth, z 1, 0 and -1 give 0x407FFFFF,
// 0x7FFFFFFF and 0xBF800000, so larger z is drawn first.
uint64_t RenderList::PackKey(int layerValue, int order, float z, uint32_t batchKey) {
  const uint64_t layer = static_cast<uint64_t>(std::clamp(layerValue + 128, 0, 255));
  const uint64_t ord = static_cast<uint64_t>(std::clamp(order + 32768, 0, 65535));
  // Floats as unsigned integers that sort like the floats; then inverted, so
  // the furthest (largest z) comes first.
  const uint32_t bits = std::bit_cast<uint32_t>(z == 0.0f ? 0.0f : z);  // -0 sorts as 0
  const uint32_t ordered = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
  const uint64_t depth = static_cast<uint32_t>(~ordered);
  return layer << 56 | ord << 40 | depth << 8 | (batchKey & 0xFFu);
}

void RenderList::Build() {
  // Layer values are cached by id and read again only when the version changes; the loop relies on
  // ids running from 0 without gaps.
  if (layerVersion_ != SortingLayer::version()) {
    layerVersion_ = SortingLayer::version();
    layerValues_.clear();
    for (int id = 0; SortingLayer::IsValid(id); ++id) layerValues_.push_back(SortingLayer::GetLayerValueFromID(id));
  }
  items_.clear();
  entries_.clear();
  stats_ = {};
  stats_.renderers = static_cast<int>(renderers_.size());
  // Group keys must be ready before the renderers are walked, because the entries below copy
  // frameKey.
  for (auto& [go, g] : groups_) {
    const float z = g->transform()->position().z;
    g->frameKey = PackKey(LayerValue(g->sortingLayerID()), g->sortingOrder, z,
                          static_cast<uint32_t>(g->GetInstanceID()));
  }
  drawing_ = true;
  // By index: a Prepare that disables a renderer changes the list under us.
  for (size_t i = 0; i < renderers_.size(); ++i) {
    Renderer* r = renderers_[i];
    RenderBounds b;
    try {
      if (!r->Prepare(b)) continue;
    } catch (const std::exception& e) {
      Log::Exception(e);
      continue;
    }
    const uint32_t index = static_cast<uint32_t>(items_.size());
    items_.push_back({r, b.min, b.max, 1u << (static_cast<unsigned>(r->gameObject()->layer()) & 31u)});
    const uint64_t own = PackKey(LayerValue(r->sortingLayerID()), r->sortingOrder, b.z, b.batchKey);
    SortingGroup* g = groups_.empty() ? nullptr : GroupOf(r);
    // Grouped renderers share the group's key and use their own only as the second key, so their
    // order and z count only within the group. Ungrouped ones sort by their own key, with 0 as the
    // second.
    entries_.push_back({g ? g->frameKey : own, g ? own : 0, static_cast<uint32_t>(r->GetInstanceID()), index});
  }
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.inner != b.inner) return a.inner < b.inner;
    // std::sort is not stable; the instance id gives full ties the same order on each frame.
    return a.id < b.id;
  });
  stats_.prepared = static_cast<int>(entries_.size());
  drawing_ = false;
}

std::vector<Renderer*> RenderList::SortedRenderers() const {
  std::vector<Renderer*> out;
  for (const Entry& e : entries_)
    if (items_[e.item].renderer) out.push_back(items_[e.item].renderer);
  return out;
}

void RenderList::DrawCamera(RenderDevice& device, Camera& cam, bool skipClear) {
  SDL_Renderer* sdl = device.renderer();
  int vp[4];
  const CameraView view = cam.MakeView(device.width(), device.height(), vp);
  if (vp[2] <= 0 || vp[3] <= 0) return;
  ++stats_.cameras;
  const SDL_Rect viewport{vp[0], vp[1], vp[2], vp[3]};
  SDL_RenderSetViewport(sdl, &viewport);
  const CameraClearFlags flags = cam.clearFlags();
  if (!skipClear && (flags == CameraClearFlags::SolidColor || flags == CameraClearFlags::Skybox)) {
    const Color& c = cam.backgroundColor();
    // Blending is off so the background replaces the old pixels even when its alpha is below 1. A
    // filled rectangle stays inside the viewport, where SDL_RenderClear would wipe the whole
    // target.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, c.R8(), c.G8(), c.B8(), c.A8());
    SDL_RenderFillRect(sdl, nullptr);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  }
  const uint32_t mask = static_cast<uint32_t>(cam.cullingMask);
  RenderContext ctx{device, &cam, &view, &batch_};
  batch_.Begin(sdl, device.frameSurface());
  for (const Entry& e : entries_) {
    const Item& it = items_[e.item];
    // Blank when a Render call earlier in this frame removed this renderer.
    if (!it.renderer) continue;
    // The item's bit comes from its object's layer: layer 5 gives 32, and a mask of -1 has each
    // bit set.
    if (!(mask & it.layerBit)) {
      ++stats_.masked;
      continue;
    }
    if (!view.Sees(it.min, it.max)) {
      ++stats_.culled;
      continue;
    }
    ++stats_.drawn;
    try {
      it.renderer->Render(ctx);
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  // Flushed before the next camera changes the viewport, which these quads were placed for.
  batch_.Flush();
}

namespace {
// A stable insertion sort: the camera and overlay lists are a handful of
// entries, and std::stable_sort would take a scratch buffer every frame.
template <class T, class Less>
void StableSortSmall(std::vector<T>& v, Less less) {
  for (size_t i = 1; i < v.size(); ++i) {
    T x = v[i];
    size_t j = i;
    for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = x;
  }
}
}  // namespace

void RenderList::Draw(RenderDevice& device) {
  SDL_Renderer* sdl = device.renderer();
  drawing_ = true;
  // Sorting a copy leaves cameras_ in the order of adding, which also decides between equal depths
  // because the sort is stable.
  drawOrder_ = cameras_;
  StableSortSmall(drawOrder_, [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
  // The first camera's clear can be the frame's clear when it covers the screen.
  bool firstClears = false;
  Color clear = Color::Black();
  if (!drawOrder_.empty()) {
    const Camera& first = *drawOrder_.front();
    const Rect& r = first.rect();
    const bool full = r.x <= 0 && r.y <= 0 && r.x + r.width >= 1 && r.y + r.height >= 1;
    const CameraClearFlags f = first.clearFlags();
    if (full && (f == CameraClearFlags::SolidColor || f == CameraClearFlags::Skybox)) {
      firstClears = true;
      clear = first.backgroundColor();
    }
  }
  device.BeginFrame(clear);
  overlayOrder_ = overlays_;
  StableSortSmall(overlayOrder_,
                  [](const OverlayPass* a, const OverlayPass* b) { return a->overlayOrder() < b->overlayOrder(); });
  if (sdl) {
    for (size_t i = 0; i < drawOrder_.size(); ++i) DrawCamera(device, *drawOrder_[i], i == 0 && firstClears);
    // Back to the full screen, or overlays would be confined to the last camera's viewport.
    SDL_RenderSetViewport(sdl, nullptr);
    batch_.Begin(sdl, device.frameSurface());
  }
  RenderContext ctx{device, nullptr, nullptr, sdl ? &batch_ : nullptr};
  for (OverlayPass* o : overlayOrder_) {
    // An overlay may remove itself (or another) while drawing.
    if (std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end()) continue;
    try {
      o->DrawOverlay(ctx);
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  if (sdl) batch_.Flush();
  drawing_ = false;
  // Moved out first, so a callback that queues another one leaves it for the next Draw. They run
  // before EndFrame, while a window's pixels can still be read back.
  auto after = std::move(afterDraw_);
  afterDraw_.clear();
  for (auto& fn : after) fn(device);
  device.EndFrame();
}

void RenderList::Render(RenderDevice& device) {
  Build();
  Draw(device);
}

}  // namespace orv::engine
