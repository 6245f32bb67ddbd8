// SPDX-License-Identifier: MIT
// Material as scripts see it: Material.New(shaderName) with "Sprites/Default"
// or "Sprites/Additive", Material.New(other) for a copy, the colour.
#include <stdexcept>

#include "engine/gfx/Material.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::Material;

void BindMaterial() {
  Class<Material>("Material")
      .Base<engine::Object>()
      .Static("New", +[](std::string shader) {
        if (shader == "Sprites/Default") return std::make_shared<Material>(engine::BlendMode::Alpha, "Material");
        if (shader == "Sprites/Additive") return std::make_shared<Material>(engine::BlendMode::Additive, "Material");
        throw std::runtime_error("Material.New: unknown shader \"" + shader +
                                 "\" (known: \"Sprites/Default\", \"Sprites/Additive\")");
      })
      .Static("New", +[](std::shared_ptr<Material> other) {
        if (!other) throw std::runtime_error("Material.New: the material to copy is nil");
        return std::make_shared<Material>(*other);
      })
      .Property("color", &Material::color, &Material::setColor)
      .Property("shaderName", &Material::shaderName);
}

}  // namespace orv::lua
