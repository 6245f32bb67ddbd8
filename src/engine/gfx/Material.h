// SPDX-License-Identifier: MIT
// How a renderer's pixels meet the frame: the blend mode and a colour that
// multiplies the renderer's own. Two shared materials exist from the start,
// Material::Default() (alpha blending, "Sprites-Default") and
// Material::Additive() (source times its alpha added to the frame,
// "Sprites-Additive"); make others with their own colour by copying one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/gfx/Color.h"

namespace orv::engine {

enum class BlendMode { Alpha = 0, Additive = 1 };

class Material final : public Object {
 public:
  // Scripts see the object as what it is, wherever it is handed out.
  const TypeInfo& Type() const override { return TypeOf<Material>(); }
  explicit Material(BlendMode mode = BlendMode::Alpha, std::string name = "");
  // A copy named "<name> (Instance)".
  Material(const Material& other);

  static const std::shared_ptr<Material>& Default();
  static const std::shared_ptr<Material>& Additive();

  BlendMode blendMode() const { return blendMode_; }
  void setBlendMode(BlendMode mode) { blendMode_ = mode; }
  const Color& color() const { return color_; }
  void setColor(const Color& c) { color_ = c; }
  // The blend's name as scripts see it: "Sprites/Default" or "Sprites/Additive".
  std::string shaderName() const;

  // Shader keywords: names a material switches on (kept and copied; the
  // sprite batch's two blends read none of them yet).
  const std::vector<std::string>& shaderKeywords() const { return keywords_; }
  void EnableKeyword(const std::string& key);
  void DisableKeyword(const std::string& key);
  bool IsKeywordEnabled(const std::string& key) const;

 private:
  std::vector<std::string> keywords_;
  BlendMode blendMode_;
  Color color_ = Color::White();
};

}  // namespace orv::engine
