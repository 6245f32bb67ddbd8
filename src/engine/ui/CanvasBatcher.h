// SPDX-License-Identifier: MIT
// Takes the meshes of a canvas's graphics to the screen, in order, through
// the frame's sprite batch (engine/gfx/SpriteBatch.h).
//
// Each mesh is taken to the screen (the graphic's world matrix, y flipped
// for SDL), tinted, cut to the masks above it and culled against the
// screen. Quads that stay screen-aligned with one colour go as rectangles:
// a copy from the texture (the batch's fast path), or a filled rectangle
// when untextured; rectangles are snapped to whole pixels (edges of panels
// meet without seams, glyphs drawn 1:1 stay sharp). Other quads and
// triangles (rotated, vertex-coloured, any triangle list) go as polygons
// into the batch's geometry runs of one texture and blend mode. With the
// batch in geometry-only mode everything goes as polygons.
//
// Masks cut on the CPU: a rectangle is intersected with the clip and its
// source rectangle cut in proportion; a polygon is clipped edge by edge
// (Sutherland-Hodgman) with positions, colours and texture coordinates
// interpolated.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/gfx/Material.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace orv::engine {

class RenderDevice;
class SpriteBatch;

class CanvasBatcher {
 public:
  struct Stats {
    int graphics = 0;    // graphics with something to draw
    int quads = 0;       // quads and triangles looked at
    int rectangles = 0;  // drawn as a copy or a filled rectangle
    int polygons = 0;    // drawn as triangles
    int culled = 0;      // entirely off the screen or outside the masks
  };

  // `graphics` in draw order; `clips` the screen rect (SDL space, y down)
  // each graphic is cut to, or nullptr entries for none.
  void Draw(RenderDevice& device, SpriteBatch& batch, const std::vector<Graphic*>& graphics,
            const std::vector<const Rect*>& clips);
  const Stats& stats() const { return stats_; }

 private:
  void AddPolygon(SpriteBatch& batch, SDL_Texture* texture, BlendMode blend, const SDL_Vertex* v, int n,
                  const Rect* clip);
  bool TryRectangle(SpriteBatch& batch, SDL_Texture* texture, BlendMode blend, const SDL_Vertex* v, const Rect* clip);

  std::vector<SDL_Vertex> screen_;  // the current mesh on the screen
  int texW_ = 0, texH_ = 0;
  Stats stats_;
};

}  // namespace orv::engine
