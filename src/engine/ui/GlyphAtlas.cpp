// SPDX-License-Identifier: MIT
#include "engine/ui/GlyphAtlas.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/gfx/RenderDevice.h"

namespace orv::engine {

namespace {

constexpr int kPadding = 1;  // transparent pixels around each glyph, so scaled draws do not bleed

int64_t& Total() {
  static int64_t n = 0;
  return n;
}

int TtfStyle(FontStyle s) {
  switch (s) {
    case FontStyle::Bold:
      return TTF_STYLE_BOLD;
    case FontStyle::Italic:
      return TTF_STYLE_ITALIC;
    case FontStyle::BoldAndItalic:
      return TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
    default:
      return TTF_STYLE_NORMAL;
  }
}

SDL_Surface* NewPage(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 0));
  return s;
}

}  // namespace

int64_t GlyphAtlas::TotalRasterizations() { return Total(); }

GlyphAtlas::GlyphAtlas(Font& font, int pixelSize, FontStyle style)
    : font_(font), pixelSize_(pixelSize), style_(style) {
  fonts_ = font_.Chain(pixelSize);
  for (TTF_Font* f : fonts_) {
    UseStyle(f);
    ascent_ = std::max(ascent_, TTF_FontAscent(f));
    descent_ = std::max(descent_, -TTF_FontDescent(f));
    skip_ = std::max(skip_, TTF_FontLineSkip(f));
  }
  skip_ = std::max(skip_, ascent_ + descent_);
  if (ok()) {
    surface_ = NewPage(kInitialSize, kInitialSize);
    if (!surface_) {
      Log::Error(std::string("UI font: cannot make a glyph page: ") + SDL_GetError());
      fonts_.clear();
    }
  }
}

GlyphAtlas::~GlyphAtlas() {
  DropTexture();
  if (surface_) SDL_FreeSurface(surface_);
}

void GlyphAtlas::DropTexture() {
  // A texture dies with its renderer: destroy it only while that device lives.
  if (texture_ && RenderDevice::IsAlive(textureDevice_)) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureDevice_ = 0;
}

void GlyphAtlas::UseStyle(TTF_Font* f) const {
  // SDL_ttf forgets its own glyph cache on a style change, so change it only when needed.
  const int want = TtfStyle(style_);
  if (TTF_GetFontStyle(f) != want) TTF_SetFontStyle(f, want);
}

GlyphAtlas::Glyph GlyphAtlas::Measure(uint32_t cp) {
  Glyph g;
  // The first font that has the character; one that no font has is drawn
  // with the first font, as its missing-glyph box.
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (TTF_GlyphIsProvided32(fonts_[i], cp)) {
      g.font = static_cast<int>(i);
      break;
    }
  TTF_Font* f = fonts_[static_cast<size_t>(g.font)];
  UseStyle(f);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = std::max(0, advance);
  return g;
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(uint32_t cp) {
  static const Glyph kNone;
  if (!ok()) return kNone;
  auto it = glyphs_.find(cp);
  if (it == glyphs_.end()) it = glyphs_.emplace(cp, Measure(cp)).first;
  return it->second;
}

const GlyphAtlas::Glyph& GlyphAtlas::Rasterized(uint32_t cp) {
  const Glyph& known = Get(cp);
  if (!ok() || known.rasterized) return known;
  Glyph g = known;
  g.rasterized = true;
  ++rasterizations_;
  ++Total();
  TTF_Font* f = fonts_[static_cast<size_t>(g.font)];
  UseStyle(f);
  SDL_Surface* s = cp < 0x20 ? nullptr : TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
  if (s) {
    // Keep only the ink: the box of the pixels with coverage.
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    int x0 = argb ? argb->w : 0, y0 = argb ? argb->h : 0, x1 = -1, y1 = -1;
    if (argb && SDL_LockSurface(argb) == 0) {
      for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
          if (row[x] >> 24) {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
          }
      }
      SDL_UnlockSurface(argb);
    }
    if (x1 >= x0 && y1 >= y0) {
      const int w = x1 - x0 + 1, h = y1 - y0 + 1;
      SDL_Rect at;
      bool placed = Place(w, h, at);
      if (!placed) {
        // The page is full: start over; this glyph goes first.
        Reset();
        placed = Place(w, h, at);
      }
      if (placed) {
        SDL_Rect src{x0, y0, w, h};
        // Copy, not blend: the page is transparent, blending into alpha 0
        // would darken the glyph's edges.
        SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(argb, &src, surface_, &at);
        g.hasInk = true;
        g.rect = at;
        // Fonts of the chain share the line's baseline.
        g.offsetX = x0;
        g.offsetY = y0 + ascent_ - TTF_FontAscent(f);
        textureStale_ = true;
      }
    }
    if (argb && argb != s) SDL_FreeSurface(argb);
    SDL_FreeSurface(s);
  }
  auto& slot = glyphs_[cp];
  slot = g;
  return slot;
}

bool GlyphAtlas::Place(int w, int h, SDL_Rect& out) {
  if (w + 2 * kPadding > kMaxSize || h + 2 * kPadding > kMaxSize) return false;
  for (;;) {
    if (penX_ + w + 2 * kPadding > surface_->w) {  // next row
      penX_ = 0;
      penY_ += rowHeight_;
      rowHeight_ = 0;
    }
    if (penY_ + h + 2 * kPadding <= surface_->h && penX_ + w + 2 * kPadding <= surface_->w) break;
    if (surface_->w >= kMaxSize && surface_->h >= kMaxSize) return false;
    Grow();
  }
  out = {penX_ + kPadding, penY_ + kPadding, w, h};
  penX_ += w + 2 * kPadding;
  rowHeight_ = std::max(rowHeight_, h + 2 * kPadding);
  return true;
}

void GlyphAtlas::Grow() {
  // Double both sides; the glyphs keep their pixels, so only the texture
  // coordinates of existing meshes go stale. The shelves continue below
  // the old rows, which now have room to the right as well.
  const int w = std::min(surface_->w * 2, kMaxSize), h = std::min(surface_->h * 2, kMaxSize);
  SDL_Surface* bigger = NewPage(w, h);
  if (!bigger) return;
  SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(surface_, nullptr, bigger, nullptr);
  SDL_FreeSurface(surface_);
  surface_ = bigger;
  penX_ = 0;
  penY_ += rowHeight_;
  rowHeight_ = 0;
  ++version_;
  textureStale_ = true;
}

void GlyphAtlas::Reset() {
  SDL_FillRect(surface_, nullptr, SDL_MapRGBA(surface_->format, 255, 255, 255, 0));
  for (auto& [cp, g] : glyphs_) {
    g.rasterized = false;
    g.hasInk = false;
  }
  penX_ = penY_ = rowHeight_ = 0;
  ++resets_;
  ++version_;
  textureStale_ = true;
}

SDL_Texture* GlyphAtlas::Texture(RenderDevice& device) {
  SDL_Renderer* r = device.renderer();
  if (!r || !surface_) return nullptr;
  if (texture_ && (textureDevice_ != device.id() || textureW_ != surface_->w || textureH_ != surface_->h))
    DropTexture();
  if (!texture_) {
    texture_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, surface_->w, surface_->h);
    if (!texture_) {
      Log::Error(std::string("UI font: cannot make a glyph texture: ") + SDL_GetError());
      return nullptr;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    textureDevice_ = device.id();
    textureW_ = surface_->w;
    textureH_ = surface_->h;
    textureStale_ = true;
  }
  if (textureStale_) {
    SDL_UpdateTexture(texture_, nullptr, surface_->pixels, surface_->pitch);
    textureStale_ = false;
  }
  return texture_;
}

}  // namespace orv::engine
