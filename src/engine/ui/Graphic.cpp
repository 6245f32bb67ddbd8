// SPDX-License-Identifier: MIT
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

Graphic::Graphic(const Graphic& other)
    : Component(other), raycastTarget(other.raycastTarget), color_(other.color_), tint_(other.tint_) {}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::FindCanvas() const {
  // The outermost enabled canvas above (or on) this object.
  Canvas* found = nullptr;
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) found = c;
  return found;
}

Canvas* Graphic::canvas() const { return FindCanvas(); }

bool Graphic::Raycast(glm::vec2 screenPoint) {
  RectTransform* rt = rectTransform();
  return rt && rt->ContainsWorldPoint(screenPoint);
}

void Graphic::Render(RenderContext& ctx) {
  SDL_Renderer* r = ctx.sdl();
  if (!r || !rectTransform()) return;
  Draw(r, ctx.device.width(), ctx.device.height());
}

Graphic::ScreenQuad Graphic::ToScreen(int screenHeight) {
  ScreenQuad q;
  const auto world = rectTransform()->GetWorldCorners();
  const float h = static_cast<float>(screenHeight);
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < 4; ++i) {
    q.corners[i] = {world[i].x, h - world[i].y};
    lo = glm::min(lo, q.corners[i]);
    hi = glm::max(hi, q.corners[i]);
  }
  q.x = lo.x;
  q.y = lo.y;
  q.w = hi.x - lo.x;
  q.h = hi.y - lo.y;
  // Bottom-left and top-left share x, top-left and top-right share y.
  constexpr float eps = 1e-3f;
  q.axisAligned = std::fabs(q.corners[0].x - q.corners[1].x) < eps && std::fabs(q.corners[1].y - q.corners[2].y) < eps;
  return q;
}

ORV_TYPE(Graphic, Component) {
  type.Field("color", &Graphic::color, &Graphic::setColor).Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace orv::engine
