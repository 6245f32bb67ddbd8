// SPDX-License-Identifier: MIT
#include "engine/ui/Image.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/TypeRegistry.h"

namespace orv::engine {

void Image::Draw(SDL_Renderer* renderer, int /*screenWidth*/, int screenHeight) {
  const Color color = drawColor();
  if (color.A8() == 0) return;
  const ScreenQuad q = ToScreen(screenHeight);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  if (q.axisAligned) {
    // Snap to whole pixels so that neighbouring panels meet without seams.
    const float x0 = std::round(q.x), y0 = std::round(q.y);
    const SDL_Rect r{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::round(q.x + q.w) - x0),
                     static_cast<int>(std::round(q.y + q.h) - y0)};
    if (r.w <= 0 || r.h <= 0) return;
    SDL_SetRenderDrawColor(renderer, color.R8(), color.G8(), color.B8(), color.A8());
    SDL_RenderFillRect(renderer, &r);
    return;
  }
  const SDL_Color c{color.R8(), color.G8(), color.B8(), color.A8()};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{SDL_FPoint{q.corners[i].x, q.corners[i].y}, c, SDL_FPoint{0, 0}};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer, nullptr, v, 4, indices, 6);
}

ORV_TYPE(Image, Graphic) {}

}  // namespace orv::engine
