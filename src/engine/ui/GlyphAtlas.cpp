// SPDX-License-Identifier: MIT
#include "engine/ui/GlyphAtlas.h"

#include <SDL_ttf.h>

#include <algorithm>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Graphic.h"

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

// Transparent white, so that sampling between a glyph's edge and the empty
// page around it blends towards the glyph's own colour.
void FillClear(std::span<uint8_t> px) {
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    px[i] = px[i + 1] = px[i + 2] = 255;
    px[i + 3] = 0;
  }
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
    width_ = height_ = kInitialSize;
    page_ = orv::engine::Texture::Create(width_, height_,
                                         font_.name() + " " + std::to_string(pixelSize) + "px glyphs");
    ClearPage();
  }
}

GlyphAtlas::~GlyphAtlas() = default;

void GlyphAtlas::ClearPage() {
  FillClear(page_->pixels());
  page_->MarkAllDirty();
  uploadDue_ = true;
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
      if (placed && SDL_LockSurface(argb) == 0) {
        // White with the coverage as alpha; the page's rows go from the
        // bottom up, SDL's from the top down.
        block_.resize(static_cast<size_t>(w) * h * 4);
        for (int j = 0; j < h; ++j) {
          const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                              (y0 + j) * argb->pitch) + x0;
          uint8_t* out = block_.data() + static_cast<size_t>(h - 1 - j) * w * 4;
          for (int i = 0; i < w; ++i) {
            out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = 255;
            out[i * 4 + 3] = static_cast<uint8_t>(row[i] >> 24);
          }
        }
        SDL_UnlockSurface(argb);
        page_->SetPixels32(at.x, height_ - at.y - h, w, h, block_);
        uploadDue_ = true;
        g.hasInk = true;
        g.rect = at;
        // Fonts of the chain share the line's baseline.
        g.offsetX = x0;
        g.offsetY = y0 + ascent_ - TTF_FontAscent(f);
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
    if (penX_ + w + 2 * kPadding > width_) {  // next row
      penX_ = 0;
      penY_ += rowHeight_;
      rowHeight_ = 0;
    }
    if (penY_ + h + 2 * kPadding <= height_ && penX_ + w + 2 * kPadding <= width_) break;
    if (width_ >= kMaxSize && height_ >= kMaxSize) return false;
    Grow();
  }
  out = {penX_ + kPadding, penY_ + kPadding, w, h};
  penX_ += w + 2 * kPadding;
  rowHeight_ = std::max(rowHeight_, h + 2 * kPadding);
  return true;
}

void GlyphAtlas::Grow() {
  // Double both sides; the glyphs keep their pixels (the old page becomes
  // the top-left quarter), so only the texture coordinates of existing
  // meshes go stale. The shelves continue below the old rows.
  const int w = std::min(width_ * 2, kMaxSize), h = std::min(height_ * 2, kMaxSize);
  const std::vector<uint8_t> old = page_->GetPixels32();
  const int oldW = width_, oldH = height_;
  if (!page_->Resize(w, h)) return;
  width_ = w;
  height_ = h;
  ClearPage();
  page_->SetPixels32(0, h - oldH, oldW, oldH, old);
  penX_ = 0;
  penY_ += rowHeight_;
  rowHeight_ = 0;
  ++version_;
  PageMoved();
}

void GlyphAtlas::PageMoved() {
  const auto users = users_;  // marking may not change the set, but be safe
  for (Graphic* g : users) g->SetVerticesDirty();
}

void GlyphAtlas::Reset() {
  ClearPage();
  for (auto& [cp, g] : glyphs_) {
    g.rasterized = false;
    g.hasInk = false;
  }
  penX_ = penY_ = rowHeight_ = 0;
  ++resets_;
  ++version_;
  PageMoved();
}

SDL_Texture* GlyphAtlas::DeviceTexture() {
  if (!page_) return nullptr;
  if (uploadDue_) {
    page_->Apply();
    uploadDue_ = false;
  }
  return page_->deviceTexture();
}

}  // namespace orv::engine
