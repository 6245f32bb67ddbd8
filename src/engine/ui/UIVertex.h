// SPDX-License-Identifier: MIT
// One vertex of a UI mesh: a position in the graphic's local units (y up),
// a colour as bytes, a texture coordinate (0..1, v down the image as SDL
// stores it) and which of the graphic's textures it is over (a text with
// several sizes or styles draws from several glyph pages). A quad's texture
// is that of its first vertex.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

#include "engine/gfx/Color.h"

namespace orv::engine {

struct UIVertex {
  glm::vec2 position{0.0f};
  glm::u8vec4 color{255, 255, 255, 255};
  glm::vec2 uv{0.0f};
  uint8_t texture = 0;  // index into the graphic's textures (Graphic::MainTexture)

  static glm::u8vec4 Bytes(const Color& c) { return {c.R8(), c.G8(), c.B8(), c.A8()}; }
};

}  // namespace orv::engine
