// SPDX-License-Identifier: MIT
// Draws a sprite at its object's transform: the sprite's pivot sits on the
// object's position, one world unit is pixelsPerUnit texture pixels, and the
// object's rotation and scale apply. The colour multiplies the texture (and
// the material's colour); flipX / flipY mirror the sprite around its pivot.
// The material chooses the blend: Material::Default() (alpha) unless set.
#pragma once

#include <array>
#include <memory>

#include <glm/glm.hpp>

#include "engine/gfx/Color.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Sprite.h"

namespace orv::engine {

// How the sprite fills the renderer: Simple, the sprite at its own size (the
// only mode drawn here; sliced and tiled sprites are not used).
enum class SpriteDrawMode { Simple = 0 };

class SpriteRenderer : public Renderer {
  ORV_COMPONENT(SpriteRenderer)

 public:
  SpriteRenderer() = default;

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void setSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  const Color& color() const { return color_; }
  void setColor(const Color& c) { color_ = c; }
  bool flipX = false;
  bool flipY = false;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  // Never null: setting nullptr restores the default material.
  const std::shared_ptr<Material>& material() const { return material_; }
  void setMaterial(std::shared_ptr<Material> m) { material_ = m ? std::move(m) : Material::Default(); }

  // [Unit: world units] The drawn rectangle's bounds as of the last frame.
  glm::vec2 boundsMin() const { return min_; }
  glm::vec2 boundsMax() const { return max_; }

  bool Prepare(RenderBounds& out) override;
  void Render(RenderContext& ctx) override;

 private:
  std::shared_ptr<Sprite> sprite_;
  std::shared_ptr<Material> material_ = Material::Default();
  Color color_ = Color::White();
  // World corners of the sprite's TL, TR, BR, BL, from Prepare.
  std::array<glm::vec2, 4> corners_{};
  glm::vec2 min_{0}, max_{0};
};

}  // namespace orv::engine
