// SPDX-License-Identifier: MIT
#include "engine/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

namespace {
// Builds the mesh for a rectangle showing a sprite, part of a sprite or a plain colour. Setters
// mark the vertices dirty, and PopulateMesh later picks the simple, sliced or filled builder from
// the type. Positions are in the rect's local space with y up, while texture coordinates run
// downwards, and SpriteUv makes that conversion for the simple and filled builders. Raycast can
// refine the rect hit test by reading the sprite's alpha.
constexpr float kPi = 3.14159265358979f;
// Local units per sprite pixel: the UI draws 100 pixels per unit 1:1.
float UnitsPerPixel(const Sprite& s) { return 100.0f / s.pixelsPerUnit(); }
}  // namespace

// Used for a sprite change, which alters the preferred size as well as the picture. The other
// setters leave spriteSize alone and so mark only the vertices.
void Image::Changed() {
  SetVerticesDirty();
  SetLayoutDirty();
}

void Image::setSprite(std::shared_ptr<Sprite> s) {
  if (s == sprite_) return;
  sprite_ = std::move(s);
  Changed();
}
void Image::setType(ImageType t) {
  if (t == type_) return;
  type_ = t;
  SetVerticesDirty();
}
void Image::setPreserveAspect(bool v) {
  if (v == preserveAspect_) return;
  preserveAspect_ = v;
  SetVerticesDirty();
}
void Image::setFillCenter(bool v) {
  if (v == fillCenter_) return;
  fillCenter_ = v;
  SetVerticesDirty();
}
void Image::setFillMethod(FillMethod m) {
  if (m == fillMethod_) return;
  fillMethod_ = m;
  SetVerticesDirty();
}
void Image::setFillAmount(float v) {
  // NaN and infinities become 0. A stored NaN would also compare unequal to itself and mark the
  // mesh dirty on each call.
  v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  if (v == fillAmount_) return;
  fillAmount_ = v;
  SetVerticesDirty();
}
void Image::setFillOrigin(int v) {
  if (v == fillOrigin_) return;
  fillOrigin_ = v;
  SetVerticesDirty();
}
void Image::setFillClockwise(bool v) {
  if (v == fillClockwise_) return;
  fillClockwise_ = v;
  SetVerticesDirty();
}

// A 64 by 32 sprite at 50 pixels per unit gives 128 by 64. A zero result also tells SimpleMesh to
// skip the aspect fit.
glm::vec2 Image::spriteSize() const {
  if (!sprite_ || !sprite_->texture()) return {0, 0};
  return glm::vec2(sprite_->rect().width, sprite_->rect().height) * UnitsPerPixel(*sprite_);
}

bool Image::hasBorder() const {
  if (!sprite_) return false;
  const glm::vec4 b = sprite_->border();
  return b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0;
}

SDL_Texture* Image::MainTexture(RenderDevice& /*device*/, int /*index*/) {
  if (!sprite_ || !sprite_->texture() || sprite_->texture()->IsDestroyed()) return nullptr;
  return sprite_->texture()->deviceTexture();
}

void Image::SpriteUv(glm::vec2& tl, glm::vec2& br) const {
  const Texture& t = *sprite_->texture();
  const float W = static_cast<float>(t.width()), H = static_cast<float>(t.height());
  const Rect& r = sprite_->rect();
  tl = {r.x / W, (H - (r.y + r.height)) / H};
  br = {(r.x + r.width) / W, (H - r.y) / H};
}

void Image::PopulateMesh(VertexHelper& vh) {
  const Rect r = rectTransform()->rect();
  const glm::u8vec4 c = UIVertex::Bytes(color_);
  if (!sprite_ || !sprite_->texture()) {
    // Without a texture a fill still cuts the plain rectangle, so a coloured progress bar needs no
    // sprite.
    if (type_ == ImageType::Filled)
      FilledMesh(vh, r, c);
    else
      vh.AddRect(r.min(), r.max(), c);
    return;
  }
  switch (type_) {
    case ImageType::Sliced:
      if (hasBorder()) {
        SlicedMesh(vh, r, c);
        return;
      }
      // A sliced image without a border goes through SimpleMesh, so preserveAspect applies to it.
      SimpleMesh(vh, r, c);
      return;
    case ImageType::Filled: FilledMesh(vh, r, c); return;
    case ImageType::Simple: SimpleMesh(vh, r, c); return;
  }
}

void Image::SimpleMesh(VertexHelper& vh, const Rect& rect, glm::u8vec4 c) {
  Rect r = rect;
  const glm::vec2 size = spriteSize();
  if (preserveAspect_ && size.x > 0 && size.y > 0 && r.width > 0 && r.height > 0) {
    // The smaller ratio makes both sides fit: a 50 by 50 sprite in a 200 by 100 rect gets k = 2,
    // becomes 100 by 100 and starts 50 in from the left.
    const float k = std::min(r.width / size.x, r.height / size.y);
    const glm::vec2 fit = size * k;
    r = {r.x + (r.width - fit.x) * 0.5f, r.y + (r.height - fit.y) * 0.5f, fit.x, fit.y};
  }
  glm::vec2 tl, br;
  SpriteUv(tl, br);
  vh.AddRect(r.min(), r.max(), c, tl, br);
}

void Image::SlicedMesh(VertexHelper& vh, const Rect& r, glm::u8vec4 c) {
  const Texture& t = *sprite_->texture();
  const float W = static_cast<float>(t.width()), H = static_cast<float>(t.height());
  const Rect& s = sprite_->rect();
  // Borders clamped to the sprite, then shrunk to fit the rect.
  glm::vec4 b = sprite_->border();
  // The second border of each pair gets what the first leaves: width 10 with left 8 and right 6
  // gives a right border of 2.
  b.x = std::min(b.x, s.width), b.z = std::min(b.z, s.width - b.x);
  b.y = std::min(b.y, s.height), b.w = std::min(b.w, s.height - b.y);
  const float k = UnitsPerPixel(*sprite_);
  float L = b.x * k, R = b.z * k, B = b.y * k, T = b.w * k;
  // Borders of 30 and 10 in a width of 20 become 15 and 5. Only the drawn sizes shrink; the
  // texture coordinates below still use the full border, so it is scaled rather than cropped.
  if (L + R > r.width && L + R > 0) {
    const float f = std::max(0.0f, r.width) / (L + R);
    L *= f, R *= f;
  }
  if (B + T > r.height && B + T > 0) {
    const float f = std::max(0.0f, r.height) / (B + T);
    B *= f, T *= f;
  }
  const std::array<float, 4> xs = {r.xMin(), r.xMin() + L, r.xMax() - R, r.xMax()};
  const std::array<float, 4> ys = {r.yMax(), r.yMax() - T, r.yMin() + B, r.yMin()};  // top down
  const std::array<float, 4> us = {s.x / W, (s.x + b.x) / W, (s.x + s.width - b.z) / W, (s.x + s.width) / W};
  const float top = H - (s.y + s.height);
  // Ordered top down like ys, so row 0 pairs the top border (b.w) with the top strip of the
  // sprite.
  const std::array<float, 4> vs = {top / H, (top + b.w) / H, (H - s.y - b.y) / H, (H - s.y) / H};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      if (row == 1 && col == 1 && !fillCenter_) continue;
      // Drops empty pieces, such as the left column of a sprite with no left border.
      if (xs[col + 1] - xs[col] <= 0 || ys[row] - ys[row + 1] <= 0) continue;
      vh.AddRect({xs[col], ys[row + 1]}, {xs[col + 1], ys[row]}, c, {us[col], vs[row]}, {us[col + 1], vs[row + 1]});
    }
}

void Image::FilledMesh(VertexHelper& vh, const Rect& r, glm::u8vec4 c) {
  glm::vec2 tl{0, 0}, br{1, 1};
  if (sprite_ && sprite_->texture()) SpriteUv(tl, br);
  // Must come before uvAt is used, since that divides by the rect's width and height.
  if (fillAmount_ <= 0 || r.width <= 0 || r.height <= 0) return;
  // Texture coordinates follow the position: the sprite stays where it is
  // and only a part of it shows.
  auto uvAt = [&](glm::vec2 p) {
    return glm::vec2{tl.x + (p.x - r.x) / r.width * (br.x - tl.x), tl.y + (r.yMax() - p.y) / r.height * (br.y - tl.y)};
  };
  auto vert = [&](glm::vec2 p) {
    UIVertex v;
    v.position = p;
    v.color = c;
    v.uv = uvAt(p);
    return v;
  };
  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    glm::vec2 lo = r.min(), hi = r.max();
    if (fillMethod_ == FillMethod::Horizontal) {
      const float w = r.width * fillAmount_;
      // Origin 1 keeps the right edge fixed; other values keep the left one.
      if (fillOrigin_ == 1) lo.x = hi.x - w; else hi.x = lo.x + w;
    } else {
      const float h = r.height * fillAmount_;
      if (fillOrigin_ == 1) lo.y = hi.y - h; else hi.y = lo.y + h;
    }
    vh.AddRect(lo, hi, c, uvAt({lo.x, hi.y}), uvAt({hi.x, lo.y}));
    return;
  }
  // Radial: a fan from the centre over the part of the rect's outline the
  // angle sweeps. Angles in degrees, counter-clockwise from the right (y up).
  const glm::vec2 ctr = r.center();
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  const float starts[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
  // The setter stores the origin unchecked, so the index is clamped to the table here.
  const float a0 = starts[std::clamp(fillOrigin_, 0, 3)];
  // A fill of 0.25 sweeps 90 degrees; clockwise from the bottom it ends at the left.
  const float sweep = 360.0f * fillAmount_;
  const float dir = fillClockwise_ ? -1.0f : 1.0f;
  auto onOutline = [&](float deg) {
    const float a = deg * kPi / 180.0f;
    const float cx = std::cos(a), sy = std::sin(a);
    // The ray from the centre meets the nearer of a vertical and a horizontal side. With half
    // sizes 50 and 20 at 45 degrees the distances are about 70.7 and 28.3, so it stops at the
    // horizontal side. A direction nearly parallel to a side gets a huge distance instead of a
    // division by almost zero.
    const float t = std::min(std::fabs(cx) > 1e-6f ? hw / std::fabs(cx) : 1e30f,
                             std::fabs(sy) > 1e-6f ? hh / std::fabs(sy) : 1e30f);
    return ctr + glm::vec2(cx, sy) * t;
  };
  auto along = [&](float deg) {  // how far the sweep has gone at `deg`, 0..360
    // Measures in the sweep's direction: clockwise from -90, a corner at 135 degrees gives -225,
    // which wraps to 135.
    float d = (deg - a0) * dir;
    d = std::fmod(d, 360.0f);
    return d < 0 ? d + 360.0f : d;
  };
  std::vector<std::pair<float, glm::vec2>> corners;
  for (const glm::vec2 k : {glm::vec2(hw, hh), glm::vec2(-hw, hh), glm::vec2(-hw, -hh), glm::vec2(hw, -hh)}) {
    const float d = along(std::atan2(k.y, k.x) * 180.0f / kPi);
    // Strict bounds leave out corners at the very start or end, where the outline points already
    // stand.
    if (d > 0 && d < sweep) corners.emplace_back(d, ctr + k);
  }
  // The fan joins neighbouring vertices, so corners must follow the sweep or triangles would
  // overlap.
  std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The helper may already hold vertices, so indices start from its current count.
  const int first = vh.currentVertCount();
  vh.AddVert(vert(ctr));
  vh.AddVert(vert(onOutline(a0)));
  for (const auto& [d, p] : corners) vh.AddVert(vert(p));
  vh.AddVert(vert(onOutline(a0 + dir * sweep)));
  const int n = vh.currentVertCount();
  // Each outline point pairs with the next around the centre; a full sweep of a square has 4
  // corners, hence 7 vertices and 5 triangles.
  for (int i = first + 1; i + 1 < n; ++i) vh.AddTriangle(first, i, i + 1);
}

bool Image::Raycast(glm::vec2 screenPoint) {
  if (!Graphic::Raycast(screenPoint)) return false;
  // The alpha test applies only with a positive threshold and a readable texture; otherwise the
  // hit on the rect stands.
  if (alphaHitTestMinimumThreshold <= 0 || !sprite_ || !sprite_->texture()) return true;
  const Texture& t = *sprite_->texture();
  if (!t.isReadable()) return true;
  RectTransform* rt = rectTransform();
  const glm::vec4 local = rt->worldToLocalMatrix() * glm::vec4(screenPoint, 0.0f, 1.0f);
  const Rect r = rt->rect();
  const Rect& s = sprite_->rect();
  // The fraction across the rect picks the same fraction of the sprite: halfway over a sprite at x
  // 32 with width 64 reads pixel column 64.
  const float fx = (local.x - r.x) / r.width, fy = (local.y - r.y) / r.height;
  const int px = static_cast<int>(s.x + fx * s.width), py = static_cast<int>(s.y + fy * s.height);
  return t.GetPixel(px, py).a >= alphaHitTestMinimumThreshold;
}

ORV_TYPE(Image, Graphic) {
  type.Enum<ImageType>("ImageType", {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced},
                                       {"Filled", ImageType::Filled}})
      .Enum<FillMethod>("FillMethod", {{"Horizontal", FillMethod::Horizontal},
                                              {"Vertical", FillMethod::Vertical},
                                              {"Radial360", FillMethod::Radial360}})
      .Asset("sprite", "Sprite", &Image::sprite, &Image::setSprite)
      .Doc("The sprite it shows; none: a plain rectangle in its colour.")
      .Field("type", &Image::type, &Image::setType)
      .Doc("Simple, Sliced (nine pieces by the sprite's border) or Filled.")
      .Field("preserveAspect", &Image::preserveAspect, &Image::setPreserveAspect)
      .Doc("A simple image keeps the sprite's proportions inside its rect.")
      .Field("fillCenter", &Image::fillCenter, &Image::setFillCenter)
      .Doc("A sliced image draws its centre piece.")
      .Field("fillMethod", &Image::fillMethod, &Image::setFillMethod)
      .Doc("How a filled image fills: Horizontal, Vertical or Radial360.")
      .Field("fillAmount", &Image::fillAmount, &Image::setFillAmount)
      .Doc("The part of a filled image shown, 0..1.")
      .Field("fillOrigin", &Image::fillOrigin, &Image::setFillOrigin)
      .Doc("Where the fill starts: 0 left/bottom, 1 right/top; radial 0 bottom, 1 right, 2 top, 3 left.")
      .Field("fillClockwise", &Image::fillClockwise, &Image::setFillClockwise)
      .Doc("A radial fill goes clockwise.")
      .Field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold)
      .Doc("Clicks pass through where the sprite's alpha is below this (0: never).");
}

}  // namespace orv::engine
