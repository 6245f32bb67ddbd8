// SPDX-License-Identifier: MIT
#include "engine/gfx/SpriteBatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/gfx/RunBlitter.h"
#include "engine/gfx/Texture.h"

namespace orv::engine {

namespace {
SDL_BlendMode ToSdl(BlendMode b) { return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }
constexpr float kAlignEps = 1e-3f;
constexpr float kSnap = 0.05f;  // [Unit: pixels] a size this close to the source's is the source's
}  // namespace

void SpriteBatch::Begin(SDL_Renderer* renderer, SDL_Surface* frame) {
  renderer_ = renderer;
  frame_ = frame;
  runTexture_ = nullptr;
  vertices_.clear();
  indices_.clear();
}

void SpriteBatch::Flush() {
  if (indices_.empty() || !renderer_) {
    vertices_.clear();
    indices_.clear();
    return;
  }
  if (runTexture_) {
    // The vertices carry the colour; the texture itself must not tint again.
    SDL_SetTextureColorMod(runTexture_, 255, 255, 255);
    SDL_SetTextureAlphaMod(runTexture_, 255);
    SDL_SetTextureBlendMode(runTexture_, ToSdl(runBlend_));
  } else {
    SDL_SetRenderDrawBlendMode(renderer_, ToSdl(runBlend_));
  }
  SDL_RenderGeometry(renderer_, runTexture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
  if (!runTexture_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  ++stats_.geometryCalls;
  vertices_.clear();
  indices_.clear();
}

void SpriteBatch::DrawQuad(SDL_Texture* texture, int tw, int th, const SDL_Rect& src,
                           const std::array<glm::vec2, 4>& c, SDL_Color color, BlendMode blend) {
  if (!renderer_ || !texture) return;
  const bool aligned = std::fabs(c[0].y - c[1].y) < kAlignEps && std::fabs(c[0].x - c[3].x) < kAlignEps &&
                       std::fabs(c[1].x - c[2].x) < kAlignEps && std::fabs(c[2].y - c[3].y) < kAlignEps &&
                       c[1].x > c[0].x && c[3].y > c[0].y;
  if (aligned && !geometryOnly_) {
    Flush();
    const float w = c[1].x - c[0].x, h = c[3].y - c[0].y;
    SDL_Rect dst{static_cast<int>(std::lround(c[0].x)), static_cast<int>(std::lround(c[0].y)), 0, 0};
    dst.w = std::fabs(w - static_cast<float>(src.w)) < kSnap ? src.w : static_cast<int>(std::lround(c[1].x)) - dst.x;
    dst.h = std::fabs(h - static_cast<float>(src.h)) < kSnap ? src.h : static_cast<int>(std::lround(c[3].y)) - dst.y;
    if (dst.w <= 0 || dst.h <= 0) return;
    if (frame_ && directBlits_ && blend == BlendMode::Alpha && BlitDirect(texture, src, dst, color)) {
      ++stats_.copies;
      ++stats_.blits;
      return;
    }
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_SetTextureBlendMode(texture, ToSdl(blend));
    // Whole pixels: the software renderer scales (slowly, through another
    // blitter) whenever the destination size differs from the source's by
    // as much as a rounding error, and a 1:1 quad should stay 1:1.
    SDL_RenderCopy(renderer_, texture, &src, &dst);
    ++stats_.copies;
    return;
  }
  Append(texture, tw, th, src, c, {color, color, color, color}, blend);
}

// What the software renderer does with an alpha-blended 1:1 copy or fill,
// done here (from the texture's runs of opaque and translucent pixels for a
// copy): the destination moves by the viewport's origin and is clipped to
// the viewport and the clip rectangle. Anything else (a render target, a
// scale, a texture the engine did not make) keeps the renderer's own path.
bool SpriteBatch::BlitDirect(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color color) {
  Texture* owner = Texture::FromDevice(texture);
  if (!owner) return false;
  const bool scaled = dst.w != src.w || dst.h != src.h;
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  if (scaled && SDL_GetTextureScaleMode(texture, &mode) != 0) return false;
  const RunBlitter* source = owner->blitRuns();
  SDL_Rect viewport, clip;
  if (!source || !DirectArea(viewport, clip)) return false;
  if (scaled)
    return source->BlitScaled(src, SDL_Rect{dst.x + viewport.x, dst.y + viewport.y, dst.w, dst.h}, frame_, clip,
                              color, mode != SDL_ScaleModeNearest);
  return source->Blit(src, dst.x + viewport.x, dst.y + viewport.y, frame_, clip, color);
}

// SDL's software renderer takes a filled rectangle's corner and size to
// whole pixels by truncation, at least one pixel each way.
bool SpriteBatch::FillDirect(const SDL_FRect& rect, SDL_Color color) {
  SDL_Rect viewport, clip;
  if (!DirectArea(viewport, clip)) return false;
  const SDL_Rect area{static_cast<int>(rect.x) + viewport.x, static_cast<int>(rect.y) + viewport.y,
                      std::max(static_cast<int>(rect.w), 1), std::max(static_cast<int>(rect.h), 1)};
  return RunBlitter::Fill(frame_, area, clip, color);
}

bool SpriteBatch::DirectArea(SDL_Rect& viewport, SDL_Rect& clip) {
  if (SDL_GetRenderTarget(renderer_)) return false;
  float sx = 1.0f, sy = 1.0f;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  if (sx != 1.0f || sy != 1.0f) return false;
  // Whatever the renderer still holds goes first, to keep the order.
  SDL_RenderFlush(renderer_);
  SDL_RenderGetViewport(renderer_, &viewport);
  clip = viewport;
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_Rect c;
    SDL_RenderGetClipRect(renderer_, &c);
    c.x += viewport.x;
    c.y += viewport.y;
    if (!SDL_IntersectRect(&viewport, &c, &clip)) clip = SDL_Rect{0, 0, 0, 0};
  }
  return true;
}

void SpriteBatch::DrawColoredQuad(SDL_Texture* texture, int tw, int th, const SDL_Rect& src,
                                  const std::array<glm::vec2, 4>& c, const std::array<SDL_Color, 4>& colors,
                                  BlendMode blend) {
  if (!renderer_) return;
  Append(texture, tw, th, src, c, colors, blend);
}

void SpriteBatch::FillRect(const SDL_FRect& rect, SDL_Color color, BlendMode blend) {
  if (!renderer_) return;
  Flush();
  ++stats_.fills;
  if (frame_ && directBlits_ && blend == BlendMode::Alpha && FillDirect(rect, color)) {
    ++stats_.directFills;
    return;
  }
  SDL_SetRenderDrawBlendMode(renderer_, ToSdl(blend));
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  SDL_RenderFillRectF(renderer_, &rect);
  if (blend != BlendMode::Alpha) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SpriteBatch::DrawPolygon(SDL_Texture* texture, const SDL_Vertex* v, int n, BlendMode blend) {
  if (!renderer_ || n < 3) return;
  if (!indices_.empty() && (texture != runTexture_ || blend != runBlend_)) Flush();
  runTexture_ = texture;
  runBlend_ = blend;
  const int base = static_cast<int>(vertices_.size());
  vertices_.insert(vertices_.end(), v, v + n);
  for (int i = 1; i + 1 < n; ++i) {
    indices_.push_back(base);
    indices_.push_back(base + i);
    indices_.push_back(base + i + 1);
  }
  ++stats_.polygons;
}

void SpriteBatch::Append(SDL_Texture* texture, int tw, int th, const SDL_Rect& src,
                         const std::array<glm::vec2, 4>& c, const std::array<SDL_Color, 4>& colors, BlendMode blend) {
  if (!indices_.empty() && (texture != runTexture_ || blend != runBlend_)) Flush();
  runTexture_ = texture;
  runBlend_ = blend;
  const float iw = tw > 0 ? 1.0f / static_cast<float>(tw) : 0.0f;
  const float ih = th > 0 ? 1.0f / static_cast<float>(th) : 0.0f;
  const float u0 = static_cast<float>(src.x) * iw, u1 = static_cast<float>(src.x + src.w) * iw;
  const float v0 = static_cast<float>(src.y) * ih, v1 = static_cast<float>(src.y + src.h) * ih;
  const glm::vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  const int base = static_cast<int>(vertices_.size());
  for (int i = 0; i < 4; ++i) vertices_.push_back({{c[i].x, c[i].y}, colors[i], {uv[i].x, uv[i].y}});
  for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
  ++stats_.geometryQuads;
}

}  // namespace orv::engine
