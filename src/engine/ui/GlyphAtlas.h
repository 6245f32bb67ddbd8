// SPDX-License-Identifier: MIT
// The glyphs of one font (with its fallbacks) at one pixel size and style,
// rasterised once each into a shared texture page.
//
// Get(c) tells which font of the chain draws a character and how far it
// advances the pen, without rasterising; Rasterized(c) also puts its ink
// into the page (white, coverage in alpha; the text colour is applied when
// drawing). A text's mesh is one quad per character over this page, so a
// text that changes, or is laid out again, rasterises only characters the
// atlas has never seen.
//
// The page starts at 256 x 256 and doubles up to 2048 x 2048, keeping what
// it holds; a full page starts over empty. Either way version() grows, and
// meshes made against an older version must be made again (their texture
// coordinates are fractions of the page size).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/ui/Font.h"

typedef struct _TTF_Font TTF_Font;

namespace orv::engine {

class Graphic;
class Texture;

class GlyphAtlas {
 public:
  static constexpr int kInitialSize = 256;
  static constexpr int kMaxSize = 2048;

  struct Glyph {
    int font = 0;         // index in the chain
    int advance = 0;      // [Unit: px]
    bool rasterized = false;
    bool hasInk = false;  // false for spaces and for glyphs that draw nothing
    // The ink's box in the page, and its place relative to the pen position
    // on the line's top edge (y down).
    SDL_Rect rect{0, 0, 0, 0};
    int offsetX = 0, offsetY = 0;
  };

  GlyphAtlas(Font& font, int pixelSize, FontStyle style);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // False when the font does not open; then nothing is laid out or drawn.
  bool ok() const { return !fonts_.empty(); }
  int pixelSize() const { return pixelSize_; }
  // [Unit: px] Line metrics that fit every font of the chain.
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  int lineSkip() const { return skip_; }

  const Glyph& Get(uint32_t codepoint);
  const Glyph& Rasterized(uint32_t codepoint);

  int width() const { return width_; }
  int height() const { return height_; }
  uint64_t version() const { return version_; }
  // How often the page started over (each start-over also grows version()).
  int resets() const { return resets_; }
  // Glyphs put into this page so far, and over every atlas of the process.
  int64_t rasterizations() const { return rasterizations_; }
  static int64_t TotalRasterizations();

  // Graphics whose meshes refer to this page: each is marked dirty when the
  // page grows or starts over. Users remove themselves before they go (and
  // while they build, as their coordinates are worked out afterwards).
  void AddUser(Graphic* g) { users_.insert(g); }
  void RemoveUser(Graphic* g) { users_.erase(g); }

  // The page (an engine texture, so its device copy follows the device).
  const std::shared_ptr<orv::engine::Texture>& page() const { return page_; }
  // The page's device copy with every glyph uploaded; nullptr on the null device.
  SDL_Texture* DeviceTexture();

 private:
  Glyph Measure(uint32_t codepoint);
  bool Place(int w, int h, SDL_Rect& out);
  void Grow();
  void Reset();
  void UseStyle(TTF_Font* f) const;
  void ClearPage();
  void PageMoved();

  Font& font_;
  int pixelSize_;
  FontStyle style_;
  std::vector<TTF_Font*> fonts_;
  int ascent_ = 0, descent_ = 0, skip_ = 0;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::shared_ptr<orv::engine::Texture> page_;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> block_;  // a glyph on its way into the page (rows from the bottom)
  // Shelf packing: glyphs go left to right on the current row.
  int penX_ = 0, penY_ = 0, rowHeight_ = 0;
  uint64_t version_ = 1;
  int resets_ = 0;
  int64_t rasterizations_ = 0;
  bool uploadDue_ = true;
  std::unordered_set<Graphic*> users_;
};

}  // namespace orv::engine
