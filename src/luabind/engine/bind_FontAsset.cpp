// SPDX-License-Identifier: MIT
// A font asset as scripts see it ("Font"); Text.font takes it by name.
#include "engine/assets/FontAsset.h"
#include "luabind/Class.h"
#include "luabind/engine/AssetBinders.h"

namespace orv::lua {

void BindFontAsset() {
  Class<engine::FontAsset>("Font")
      .Doc("A TrueType font from a bundle; give its name to Text.font.")
      .Base<engine::Object>();
}

}  // namespace orv::lua
