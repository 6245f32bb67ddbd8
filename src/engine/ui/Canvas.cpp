// SPDX-License-Identifier: MIT
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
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
  canvas->Rebuild();
  return canvas;
}

const std::vector<Canvas*>& Canvas::ActiveCanvases() { return Registry(); }

void Canvas::OnEnable() {
  auto& r = Registry();
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
  builtFrame_ = -1;
  if (Engine::Exists()) Engine::Get().renderList().AddOverlay(this);
}

void Canvas::OnDisable() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  graphics_.clear();
  if (Engine::Exists()) Engine::Get().renderList().RemoveOverlay(this);
}

void Canvas::DrawOverlay(RenderContext& ctx) {
  if (!isRootCanvas()) return;
  // Graphics added or moved since the last layout of this frame draw too.
  Rebuild();
  for (Graphic* g : graphics_)
    if (g->isActiveAndEnabled()) g->Render(ctx);
}

int Canvas::serial() const {
  int n = 0;
  for (Canvas* c : Registry()) {
    if (c == this) return std::min(n, kMaxCanvasesPerOrder - 1);
    if (c->sortingOrder == sortingOrder && c->isRootCanvas()) ++n;
  }
  return 0;
}

float Canvas::scaleFactor() const {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  const float logW = std::log2(w / referenceResolution.x);
  const float logH = std::log2(h / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(logW + (logH - logW) * match);
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

void Canvas::Collect(Transform* t, int& index) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  for (const auto& c : go->components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || g->IsDestroyPending() || !g->enabled()) continue;
    g->drawCanvas_ = this;
    g->drawIndex_ = std::min(index++, kMaxGraphicsPerCanvas - 1);
    g->builtFrame_ = Time::frameCount();
    graphics_.push_back(g);
  }
  for (Transform* child : t->children()) Collect(child, index);
}

void Canvas::Rebuild() {
  builtFrame_ = Time::frameCount();
  graphics_.clear();
  RectTransform* rt = rectTransform();
  if (!rt) return;
  if (isRootCanvas()) {
    // The root rect covers the screen: centred, scaled to device pixels.
    const float s = scaleFactor();
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    rt->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    rt->setLocalScale({s, s, 1.0f});
    rt->setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta({w / s, h / s});
    rt->setAnchoredPosition({w * 0.5f, h * 0.5f});
  }
  rt->SyncLocalPositions();
  int index = 0;
  Collect(rt, index);
}

void Canvas::EnsureBuilt() {
  if (builtFrame_ != Time::frameCount()) Rebuild();
}

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() {
  Rebuild();
  return graphics_;
}

void Canvas::Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& out) {
  Rebuild();
  for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
    Graphic* g = *it;
    if (!g->raycastTarget || !g->isActiveAndEnabled() || !g->Raycast(screenPoint)) continue;
    RaycastResult r;
    r.gameObject = g->gameObject();
    r.graphic = g;
    r.sortingOrder = sortingOrder;
    r.depth = g->drawIndex_;
    r.screenPosition = screenPoint;
    out.push_back(std::move(r));
  }
}

ORV_TYPE(Canvas, Component) {
  type.Field("sortingOrder", &Canvas::sortingOrder)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

}  // namespace orv::engine
