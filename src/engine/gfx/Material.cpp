// SPDX-License-Identifier: MIT
#include "engine/gfx/Material.h"

#include <algorithm>

namespace orv::engine {

// Keeps a material's blend mode, colour and keyword list, and hands out two shared instances built
// on first use. Since Default and Additive return the same object to each caller, a change made
// through one holder shows for the others; copy the material first to vary it.
Material::Material(BlendMode mode, std::string name) : blendMode_(mode) { setName(std::move(name)); }

Material::Material(const Material& other)
    : Object(other), keywords_(other.keywords_), blendMode_(other.blendMode_), color_(other.color_) {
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

// Checking first keeps each keyword in the list once, so enabling it twice has no further effect.
void Material::EnableKeyword(const std::string& key) {
  if (!IsKeywordEnabled(key)) keywords_.push_back(key);
}

void Material::DisableKeyword(const std::string& key) { std::erase(keywords_, key); }

bool Material::IsKeywordEnabled(const std::string& key) const {
  return std::find(keywords_.begin(), keywords_.end(), key) != keywords_.end();
}

}  // namespace orv::engine
