// SPDX-License-Identifier: MIT
#include "engine/gfx/Material.h"

namespace orv::engine {

Material::Material(BlendMode mode, std::string name) : blendMode_(mode) { setName(std::move(name)); }

Material::Material(const Material& other) : Object(other), blendMode_(other.blendMode_), color_(other.color_) {
  setName(other.name() + " (Instance)");
}

const std::shared_ptr<Material>& Material::Default() {
  static const auto m = std::make_shared<Material>(BlendMode::Alpha, "Sprites-Default");
  return m;
}

const std::shared_ptr<Material>& Material::Additive() {
  static const auto m = std::make_shared<Material>(BlendMode::Additive, "Sprites-Additive");
  return m;
}

std::string Material::shaderName() const {
  return blendMode_ == BlendMode::Additive ? "Sprites/Additive" : "Sprites/Default";
}

}  // namespace orv::engine
