// SPDX-License-Identifier: MIT
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

namespace {
// Keeps the list of enabled canvases and, for each canvas, a flat list of the graphics to draw and
// hit-test. UpdateTree fits a root rect to the screen and lets Collect walk the hierarchy;
// UpdateClips then turns the collected masks into clip rects, and DrawOverlay or Raycast uses the
// result. The remembered screen, scale and tree serial decide whether the walk is repeated. The
// lists hold raw pointers, so they must be refreshed through UpdateTree before use after the
// hierarchy changes.
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

// Rects that do not overlap give a size of zero, not a negative one: x ranges 0 to 10 and 20 to 30
// give x 20 and width 0.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The screen-aligned bounds of a rect transform's rect in world space, as
// the layout stands (no re-derivation).
Rect WorldBounds(RectTransform* rt) {
  const Rect r = rt->rect();
  const glm::mat4 m = rt->localToWorldMatrix();
  glm::vec2 lo(1e30f), hi(-1e30f);
  // All four corners are transformed because, under rotation, any of them can become an extreme.
  for (const glm::vec2 p : {r.min(), r.max(), glm::vec2(r.xMin(), r.yMax()), glm::vec2(r.xMax(), r.yMin())}) {
    const glm::vec2 w(m * glm::vec4(p, 0.0f, 1.0f));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return Rect::MinMax(lo, hi);
}
}  // namespace

Canvas::Canvas(const Canvas& other)
    : Component(other),
      sortingOrder(other.sortingOrder),
      referenceResolution(other.referenceResolution),
      matchWidthOrHeight(other.matchWidthOrHeight) {}

Canvas* Canvas::Create(std::string name) {
  RectTransform* rt = RectTransform::Create(std::move(name));
  auto* canvas = rt->gameObject()->AddComponent<Canvas>();
  canvas->UpdateTree();
  return canvas;
}

const std::vector<Canvas*>& Canvas::ActiveCanvases() { return Registry(); }

void Canvas::OnEnable() {
  auto& r = Registry();
  // The search keeps a canvas from being listed twice. Appending preserves the enabling order,
  // which serial() counts by.
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
  treeSerial_ = 0;
  // scaleFactor() is always positive, so -1 cannot match it and the next UpdateTree of a root
  // canvas does a full refit.
  lastScale_ = -1.0f;
  CanvasUpdateRegistry::NoteTreeChanged();
  CanvasUpdateRegistry::EnsureHooked();
  if (Engine::Exists()) Engine::Get().renderList().AddOverlay(this);
}

void Canvas::OnDisable() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  // The lists point at graphics and masks that may be gone before the canvas is enabled again.
  graphics_.clear();
  clips_.clear();
  masks_.clear();
  CanvasUpdateRegistry::NoteTreeChanged();
  if (Engine::Exists()) Engine::Get().renderList().RemoveOverlay(this);
}

int Canvas::serial() const {
  int n = 0;
  for (Canvas* c : Registry()) {
    // Only root canvases ahead of this one with the same sortingOrder are counted. With orders 0,
    // 5, 0 in the list, the third gets 1. A canvas that is not listed gets 0.
    if (c == this) return std::min(n, kMaxCanvasesPerOrder - 1);
    if (c->sortingOrder == sortingOrder && c->isRootCanvas()) ++n;
  }
  return 0;
}

float Canvas::scaleFactor() const {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  // Keeps zero sizes out of the logarithms and the divisions, and gives UpdateTree a scale it can
  // divide by.
  if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  const float logW = std::log2(w / referenceResolution.x);
  const float logH = std::log2(h / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending logarithms makes opposite ratios cancel: 2 and 0.5 at match 0.5 give 1. A 1600 x 600
  // screen with an 800 x 600 reference gives logs 1 and 0, so the scale is 2^0.5, about 1.41.
  return std::exp2(logW + (logH - logW) * match);
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

// Mask, alpha and blocks are passed by value, so what an object sets reaches its own graphics and
// its descendants but not its siblings. The index is a reference because the draw order runs on
// through the whole tree. An inactive object drops its entire subtree.
void Canvas::Collect(Transform* t, const RectMask2D* mask, int& index, float alpha, bool blocks) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  // Groups and masks are read in a pass of their own before the graphics, so they apply to
  // graphics on the same object whatever the component order. Nested alphas multiply: 0.5 inside
  // 0.5 gives 0.25.
  for (const auto& c : go->components()) {
    if (c->IsDestroyPending() || !c->enabled()) continue;
    if (auto* group = dynamic_cast<CanvasGroup*>(c.get())) {
      alpha *= group->alpha();
      blocks = blocks && group->blocksRaycasts();
    }
    if (auto* m = dynamic_cast<RectMask2D*>(c.get()); m && m->rectTransform()) {
      m->parentMask_ = mask;
      m->index_ = static_cast<int>(masks_.size());
      masks_.push_back(m);
      mask = m;
    }
  }
  for (const auto& c : go->components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || g->IsDestroyPending() || !g->enabled()) continue;
    // A graphic that moved to this canvas may now draw at another scale.
    if (g->drawCanvas_ != this) g->SetVerticesDirty();
    g->drawCanvas_ = this;
    g->mask_ = mask;
    g->drawIndex_ = std::min(index++, kMaxGraphicsPerCanvas - 1);
    g->groupAlpha_ = alpha;
    g->groupBlocks_ = blocks;
    graphics_.push_back(g);
  }
  for (Transform* child : t->children()) Collect(child, mask, index, alpha, blocks);
}

void Canvas::UpdateTree() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  bool changed = false;
  if (isRootCanvas()) {
    // The root rect covers the screen: centred, scaled to device pixels.
    const float s = scaleFactor();
    const glm::vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    if (screen != lastScreen_ || s != lastScale_) {
      rt->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
      rt->setLocalScale({s, s, 1.0f});
      rt->setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
      rt->setPivot({0.5f, 0.5f});
      // The local scale multiplies the size again, so it is divided out here: a 1600 x 1200 screen
      // at scale 2 gets a size of 800 x 600 and still covers every pixel.
      rt->setSizeDelta(screen / s);
      rt->setAnchoredPosition(screen * 0.5f);
      if (s != lastScale_) {
        // Texts are built at device resolution: every mesh below is redone.
        for (Graphic* g : rt->gameObject()->GetComponentsInChildren<Graphic>()) g->SetVerticesDirty();
      }
      lastScreen_ = screen;
      lastScale_ = s;
      changed = true;
    }
  }
  const uint64_t serial = CanvasUpdateRegistry::treeSerial();
  if (serial != treeSerial_) {
    // Objects may have moved between parents: positions follow anchors again.
    if (!changed) rt->SyncLocalPositions();
    changed = true;
  }
  if (!changed) return;
  ++CanvasUpdateRegistry::mutableCounters().treeUpdates;
  graphics_.clear();
  masks_.clear();
  int index = 0;
  Collect(rt, nullptr, index, 1.0f, true);
  // maskClips_ must reach its final size before the loop below takes addresses into it, as a later
  // reallocation would leave clips_ dangling. UpdateClips overwrites the rects in place, so the
  // pointers stay good.
  maskClips_.assign(masks_.size(), Rect{});
  clips_.assign(graphics_.size(), nullptr);
  for (size_t i = 0; i < graphics_.size(); ++i)
    if (const RectMask2D* m = graphics_[i]->mask_) clips_[i] = &maskClips_[static_cast<size_t>(m->index_)];
  // Reading the serial again: the walk itself may have marked things.
  treeSerial_ = CanvasUpdateRegistry::treeSerial();
}

void Canvas::Rebuild() {
  // With the scale forgotten, a root canvas refits its rect and marks every graphic below it
  // dirty, even if the screen is unchanged.
  lastScale_ = -1.0f;
  treeSerial_ = 0;
  UpdateTree();
}

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() {
  CanvasUpdateRegistry::PerformLayoutUpdate();
  UpdateTree();
  return graphics_;
}

void Canvas::UpdateClips(int screenHeight) {
  const float h = static_cast<float>(screenHeight);
  for (size_t i = 0; i < masks_.size(); ++i) {
    RectMask2D* m = masks_[i];
    Rect c = WorldBounds(m->rectTransform());
    // Collect lists outer masks before inner ones, so the parent's clip_ has already been updated
    // in this pass and includes its own ancestors' clips.
    if (m->parentMask_) c = Intersect(c, m->parentMask_->clip_);
    m->clip_ = c;
    // Flips from y up to y down, where the top edge becomes the origin: at height 600, a rect from
    // y 100 to 150 starts at 450.
    maskClips_[i] = {c.x, h - c.yMax(), c.width, c.height};
  }
}

void Canvas::Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& out) {
  CanvasUpdateRegistry::PerformLayoutUpdate();
  UpdateTree();
  UpdateClips(Screen::height());
  // Walks the draw order backwards, so the graphic drawn last, on top, is reported first.
  for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
    Graphic* g = *it;
    if (!g->raycastTarget || !g->groupBlocks_ || !g->isActiveAndEnabled()) continue;
    if (g->mask_ && !g->mask_->clipRect().Contains(screenPoint)) continue;
    if (!g->Raycast(screenPoint)) continue;
    RaycastResult r;
    r.gameObject = g->gameObject();
    r.graphic = g;
    r.sortingOrder = sortingOrder;
    r.depth = g->drawIndex_;
    r.screenPosition = screenPoint;
    out.push_back(std::move(r));
  }
}

void Canvas::DrawOverlay(RenderContext& ctx) {
  // Collect does not stop at a nested canvas, so the outer canvas already draws those graphics;
  // drawing them here too would draw them twice.
  if (!isRootCanvas() || !ctx.batch) return;
  // Normally done in the pre-render phase; a canvas drawn without it (a
  // frame drawn by hand) still draws what is current.
  UpdateTree();
  // Runs on every draw, even when UpdateTree found nothing to do, because a mask can move without
  // a change in the hierarchy.
  UpdateClips(ctx.device.height());
  batcher_.Draw(ctx.device, *ctx.batch, graphics_, clips_);
}

ORV_TYPE(Canvas, Component) {
  type.Field("sortingOrder", &Canvas::sortingOrder)
      .Doc("Order among the root canvases; higher draws later.")
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Doc("The screen size the layout is authored for, in pixels.")
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Doc("0 scales with the screen width, 1 with its height, in between a blend.");
}

}  // namespace orv::engine
