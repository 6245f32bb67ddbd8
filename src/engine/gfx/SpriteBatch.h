// SPDX-License-Identifier: MIT
// Where every textured or coloured quad of a frame goes on its way to SDL.
//
// An axis-aligned, unmirrored quad is drawn with SDL_RenderCopy on whole
// pixels (the texture's colour and alpha modulation carry its colour), by far
// the cheapest path on the software renderer: a quad the size of its source
// is a plain blit. A rotated, mirrored or
// vertex-coloured quad joins a run of SDL_RenderGeometry vertices; a run
// lasts while the texture and blend mode stay the same and is flushed before
// anything else is drawn, so the order of submission is the order on screen.
// Given the headless device's frame surface, alpha-blended 1:1 copies and
// fills skip SDL and are drawn onto it with the same bytes (RunBlitter).
//
// Coordinates are pixels of the current SDL viewport, y down. Quad corners
// come in the order top-left, top-right, bottom-right, bottom-left of the
// source rectangle.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/Material.h"

namespace orv::engine {

class SpriteBatch {
 public:
  struct Stats {
    int copies = 0;          // SDL_RenderCopy calls and direct blits
    int blits = 0;           // of which direct blits onto the frame surface
    int geometryCalls = 0;   // SDL_RenderGeometry calls
    int geometryQuads = 0;   // quads drawn through them
    int fills = 0;           // SDL_RenderFillRectF calls and direct fills
    int directFills = 0;     // of which direct fills of the frame surface
    int polygons = 0;        // polygons drawn through geometry calls
  };

  // [in] frame: the software renderer's target surface, when there is one.
  // Alpha-blended 1:1 copies of engine textures are then blitted onto it
  // straight from the texture's runs (RunBlitter), tinted or not, and
  // alpha-blended fills are filled by it too.
  void Begin(SDL_Renderer* renderer, SDL_Surface* frame = nullptr);
  // Flushes what is pending; the renderer may then be used directly.
  void Flush();

  // [in] src: rectangle of the texture in SDL pixels (y down).
  // [in] corners: screen corners for the source's TL, TR, BR, BL.
  void DrawQuad(SDL_Texture* texture, int textureWidth, int textureHeight, const SDL_Rect& src,
                const std::array<glm::vec2, 4>& corners, SDL_Color color, BlendMode blend);
  // Per-corner colours (TL, TR, BR, BL); always geometry. texture may be nullptr.
  void DrawColoredQuad(SDL_Texture* texture, int textureWidth, int textureHeight, const SDL_Rect& src,
                       const std::array<glm::vec2, 4>& corners, const std::array<SDL_Color, 4>& colors,
                       BlendMode blend);

  // An untextured axis-aligned rectangle in one colour (SDL_RenderFillRectF).
  void FillRect(const SDL_FRect& rect, SDL_Color color, BlendMode blend);
  // A convex polygon (a triangle fan over [in] v, n >= 3 vertices, texture
  // coordinates 0..1) joining the current geometry run. texture may be nullptr.
  void DrawPolygon(SDL_Texture* texture, const SDL_Vertex* v, int n, BlendMode blend);

  // For measuring the fast path: when set, every quad goes through geometry.
  void setGeometryOnly(bool on) { geometryOnly_ = on; }
  bool geometryOnly() const { return geometryOnly_; }
  // For measuring the direct blits: when off, every copy and fill goes through SDL.
  void setDirectBlits(bool on) { directBlits_ = on; }
  SDL_Renderer* renderer() const { return renderer_; }
  const Stats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }

 private:
  void Append(SDL_Texture* texture, int tw, int th, const SDL_Rect& src, const std::array<glm::vec2, 4>& corners,
              const std::array<SDL_Color, 4>& colors, BlendMode blend);
  bool BlitDirect(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color color);
  bool FillDirect(const SDL_FRect& rect, SDL_Color color);
  // The renderer's viewport and clip area on the frame surface, after
  // flushing it; false when SDL must draw (a render target or a scale).
  bool DirectArea(SDL_Rect& viewport, SDL_Rect& clip);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* frame_ = nullptr;
  SDL_Texture* runTexture_ = nullptr;
  BlendMode runBlend_ = BlendMode::Alpha;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  bool geometryOnly_ = false;
  bool directBlits_ = true;
  Stats stats_;
};

}  // namespace orv::engine
