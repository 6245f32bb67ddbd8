// SPDX-License-Identifier: MIT
// Material as scripts see it: Material.New(shaderName) with "Sprites/Default"
// or "Sprites/Additive", Material.New(other) for a copy, the colour.
#include <stdexcept>

#include "engine/gfx/Material.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::Material;

// Gives scripts two ways to make a material, from a shader name or from another material, both
// returned as shared pointers. Bad input raises an error in either form, so New does not return
// nil.
void BindMaterial() {
  Class<Material>("Material")
      .Doc("How sprites are blended: \"Sprites/Default\" (alpha) or \"Sprites/Additive\", with a tint.")
      .Base<engine::Object>()
      .Static("New", +[](std::string shader) {
        // The comparison is exact and case matters: "sprites/default" matches neither test and
        // ends in the error.
        if (shader == "Sprites/Default") return std::make_shared<Material>(engine::BlendMode::Alpha, "Material");
        if (shader == "Sprites/Additive") return std::make_shared<Material>(engine::BlendMode::Additive, "Material");
        // The error repeats the rejected name and lists the accepted ones; extend that list along
        // with the tests above.
        throw std::runtime_error("Material.New: unknown shader \"" + shader +
                                 "\" (known: \"Sprites/Default\", \"Sprites/Additive\")");
      })
      .Doc("A material of a shader, or a copy of another material.", {"shader"})
      .Static("New", +[](std::shared_ptr<Material> other) {
        // Has to come before the copy, which dereferences the pointer.
        if (!other) throw std::runtime_error("Material.New: the material to copy is nil");
        // Copy construction makes a new object, separate from the source.
        return std::make_shared<Material>(*other);
      })
      .Doc("", {"source"})
      .Property("color", &Material::color, &Material::setColor)
      .Doc("The tint.")
      .Property("shaderName", &Material::shaderName)
      .Doc("The shader name.");
}

}  // namespace orv::lua
