// SPDX-License-Identifier: MIT
#include "engine/gfx/Sprite.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/gfx/Texture.h"

namespace orv::engine {

// Builds sprites after checking their parts. The constructor stores its arguments unchecked, so
// the rules on texture, scale, pivot and rectangle hold only for sprites made through Create,
// which logs the first rule broken and returns nullptr.
Sprite::Sprite(std::shared_ptr<Texture> texture, const Rect& rect, glm::vec2 pivot, float pixelsPerUnit)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, const Rect& rect, glm::vec2 pivot,
                                       float pixelsPerUnit, std::string name) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Sprite> {
    Log::Error("Could not create a sprite" + (name.empty() ? std::string() : " '" + name + "'") + ": " + why);
    return nullptr;
  };
  if (!texture || texture->IsDestroyed()) return fail("no texture");
  // Written as a negated comparison so that NaN is refused along with zero and negatives; isfinite
  // then stops infinity.
  if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return fail("pixels per unit must be positive");
  if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y)) return fail("the pivot is not a number");
  // Touching the far edge is allowed: in a texture 64 wide, x 32 with width 32 fits and width 33
  // does not. A NaN fails its comparison and so counts as outside.
  const bool inside = rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 &&
                      rect.x + rect.width <= static_cast<float>(texture->width()) &&
                      rect.y + rect.height <= static_cast<float>(texture->height());
  if (!inside)
    return fail("rectangle (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                std::to_string(rect.width) + ", " + std::to_string(rect.height) + ") is not inside the texture of " +
                std::to_string(texture->width()) + "x" + std::to_string(texture->height()));
  auto s = std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
  s->setName(std::move(name));
  return s;
}

}  // namespace orv::engine
