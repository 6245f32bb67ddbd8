// SPDX-License-Identifier: MIT
// Debug lines: a strip of points drawn as quads of the given width (never
// thinner than one pixel), its colour and width going from the start values
// at the first point to the end values at the last. Points are world
// positions, or local to the object when useWorldSpace is false.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/Color.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Renderer.h"

namespace orv::engine {

class LineRenderer : public Renderer {
  ORV_COMPONENT(LineRenderer)

 public:
  LineRenderer() = default;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // New points start at the origin; [Limit: 0..65536].
  void setPositionCount(int n);
  // Out-of-range indices are ignored (Get answers the origin).
  void SetPosition(int index, const glm::vec3& p);
  glm::vec3 GetPosition(int index) const;
  void SetPositions(const std::vector<glm::vec3>& points);
  const std::vector<glm::vec3>& positions() const { return positions_; }

  // [Unit: world units]
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::White();
  Color endColor = Color::White();
  bool useWorldSpace = true;
  bool loop = false;
  const std::shared_ptr<Material>& material() const { return material_; }
  void setMaterial(std::shared_ptr<Material> m) { material_ = m ? std::move(m) : Material::Default(); }

  bool Prepare(RenderBounds& out) override;
  void Render(RenderContext& ctx) override;

 private:
  std::vector<glm::vec3> positions_;
  std::vector<glm::vec2> world_;  // from Prepare
  std::shared_ptr<Material> material_ = Material::Default();
};

}  // namespace orv::engine
