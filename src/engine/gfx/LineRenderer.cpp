// SPDX-License-Identifier: MIT
#include "engine/gfx/LineRenderer.h"

#include <algorithm>
#include <array>

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/SpriteBatch.h"

namespace orv::engine {

namespace {
// Holds a line's points and turns them into coloured quads in two steps. Prepare puts the points
// into world space, keeps the 2D result in world_ and reports padded bounds and a batch key;
// Render later reads world_, maps it to pixels through the current view and sends one quad per
// segment to the batch. Render therefore depends on an earlier Prepare, and points changed in
// between show only after the next one.
constexpr int kMaxPoints = 65536;
Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
SDL_Color Sdl(const Color& c) { return {c.R8(), c.G8(), c.B8(), c.A8()}; }
}  // namespace

void LineRenderer::setPositionCount(int n) { positions_.resize(static_cast<size_t>(std::clamp(n, 0, kMaxPoints))); }

void LineRenderer::SetPosition(int i, const glm::vec3& p) {
  if (i >= 0 && i < positionCount()) positions_[i] = p;
}

glm::vec3 LineRenderer::GetPosition(int i) const { return i >= 0 && i < positionCount() ? positions_[i] : glm::vec3(0); }

// Takes at most the first kMaxPoints points and drops the rest, the same ceiling that
// setPositionCount clamps to.
void LineRenderer::SetPositions(const std::vector<glm::vec3>& points) {
  positions_.assign(points.begin(), points.begin() + static_cast<long>(std::min<size_t>(points.size(), kMaxPoints)));
}

bool LineRenderer::Prepare(RenderBounds& out) {
  if (positions_.size() < 2) return false;
  world_.clear();
  const glm::mat4 m = useWorldSpace ? glm::mat4(1.0f) : transform()->localToWorldMatrix();
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (const glm::vec3& p : positions_) {
    const glm::vec2 w = glm::vec2(m * glm::vec4(p, 1.0f));
    world_.push_back(w);
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  // Closing the loop repeats the first point, so Render needs no special case: 3 points give 4
  // entries and 3 segments.
  if (loop) world_.push_back(world_.front());
  // The points lie on the centre line, so the bounds grow by half of the larger width on every
  // side; widths 0.2 and 0.6 pad by 0.3.
  const float pad = std::max(startWidth, endWidth) * 0.5f;
  out.min = lo - pad;
  out.max = hi + pad;
  out.z = transform()->position().z;
  out.batchKey = material_->blendMode() == BlendMode::Additive ? 1u : 0u;
  return true;
}

void LineRenderer::Render(RenderContext& ctx) {
  if (!ctx.batch || !ctx.view || world_.size() < 2) return;
  const CameraView& v = *ctx.view;
  const float ppu = (v.pixelsPerUnitX + v.pixelsPerUnitY) * 0.5f;
  const size_t segments = world_.size() - 1;
  for (size_t i = 0; i < segments; ++i) {
    // The blend runs by segment index, not by distance: with 2 segments the middle point gets 0.5
    // wherever it lies.
    const float t0 = static_cast<float>(i) / static_cast<float>(segments);
    const float t1 = static_cast<float>(i + 1) / static_cast<float>(segments);
    const glm::vec2 a = v.ToPixels(world_[i]), b = v.ToPixels(world_[i + 1]);
    const glm::vec2 d = b - a;
    const float len = glm::length(d);
    // Coinciding points have no direction, and going on would divide by zero in the normal.
    if (len <= 0) continue;
    const glm::vec2 n(-d.y / len, d.x / len);
    // Half the width in pixels, at least 0.5: 0.1 units at 100 pixels per unit give 5, at 4 pixels
    // per unit 0.2 is raised to 0.5.
    const float h0 = std::max(0.5f, (startWidth + (endWidth - startWidth) * t0) * ppu * 0.5f);
    const float h1 = std::max(0.5f, (startWidth + (endWidth - startWidth) * t1) * ppu * 0.5f);
    const SDL_Color c0 = Sdl(Lerp(startColor, endColor, t0)), c1 = Sdl(Lerp(startColor, endColor, t1));
    ctx.batch->DrawColoredQuad(nullptr, 0, 0, SDL_Rect{0, 0, 0, 0}, {a + n * h0, b + n * h1, b - n * h1, a - n * h0},
                               {c0, c1, c1, c0}, material_->blendMode());
  }
}

ORV_TYPE(LineRenderer, Renderer) {
  type.Field("positions", &LineRenderer::positions, &LineRenderer::SetPositions)
      .Doc("The points of the line.")
      .Field("startWidth", &LineRenderer::startWidth)
      .Doc("Width at the first point, in world units.")
      .Field("endWidth", &LineRenderer::endWidth)
      .Doc("Width at the last point, in world units.")
      .Field("startColor", &LineRenderer::startColor)
      .Doc("Colour at the first point.")
      .Field("endColor", &LineRenderer::endColor)
      .Doc("Colour at the last point.")
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Doc("Points are world positions (else local to the object).")
      .Field("loop", &LineRenderer::loop)
      .Doc("Joins the last point back to the first.")
      .Asset("material", "Material", &LineRenderer::material, &LineRenderer::setMaterial);
}

}  // namespace orv::engine
