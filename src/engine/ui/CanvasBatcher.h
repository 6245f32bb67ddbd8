// SPDX-License-Identifier: MIT
// Draws the meshes of a canvas's graphics, in order, with as few state
// changes as the order allows.
//
// Each mesh is taken to the screen (the graphic's world matrix, y flipped
// for SDL), cut to the masks above it and culled against the screen. Quads
// that stay screen-aligned with one colour are drawn as rectangles:
// SDL_RenderCopyF from the texture (texture colour set once per run of one
// texture and colour), or a filled rectangle when untextured; rectangles
// are snapped to whole pixels (edges of panels meet without seams, glyphs
// drawn 1:1 stay sharp). Other quads and triangles (rotated, vertex
// coloured, or any triangle list) collect into runs of one texture and blend
// mode, each submitted as one SDL_RenderGeometry call. On the software
// renderer rectangles are much cheaper than triangles; a renderer on the GPU
// may draw every run as triangles instead (geometryOnly).
//
// Masks cut on the CPU: a rectangle is intersected with the clip and its
// source rectangle cut in proportion; a polygon is clipped edge by edge
// (Sutherland-Hodgman) with positions, colours and texture coordinates
// interpolated.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace orv::engine {

class RenderDevice;

class CanvasBatcher {
 public:
  struct Stats {
    int graphics = 0;       // graphics with something to draw
    int quads = 0;          // quads and triangles looked at
    int rectangles = 0;     // drawn as a copy or a filled rectangle
    int geometryCalls = 0;  // SDL_RenderGeometry calls (one per run)
    int triangles = 0;      // triangles submitted in them
    int runs = 0;           // changes of texture, blend mode or kind of call
    int culled = 0;         // quads entirely off the screen or outside the masks
  };

  // Every run as triangles (what a GPU renderer prefers).
  bool geometryOnly = false;

  // `graphics` in draw order; `clips` the screen rect (SDL space, y down) each
  // graphic is cut to, or nullptr entries for none.
  void Draw(RenderDevice& device, const std::vector<Graphic*>& graphics, const std::vector<const Rect*>& clips);
  const Stats& stats() const { return stats_; }

 private:
  struct Key {
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    bool operator==(const Key&) const = default;
  };
  void Flush(SDL_Renderer* r);
  void BeginRun(SDL_Renderer* r, const Key& key, bool geometry);
  void AddPolygon(SDL_Renderer* r, const Key& key, const SDL_Vertex* v, int n, const Rect* clip);
  bool TryRectangle(SDL_Renderer* r, const Key& key, const SDL_Vertex* v, const Rect* clip);

  std::vector<SDL_Vertex> screen_;  // the current mesh on the screen
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
  Key runKey_;
  bool runOpen_ = false;
  bool runIsGeometry_ = false;
  int texW_ = 0, texH_ = 0;
  SDL_Texture* sizeOf_ = nullptr;
  Stats stats_;
};

}  // namespace orv::engine
