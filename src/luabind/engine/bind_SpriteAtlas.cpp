// SPDX-License-Identifier: MIT
// SpriteAtlas as scripts see it: GetSprite(name), spriteCount.
#include "engine/assets/SpriteAtlas.h"
#include "engine/gfx/Sprite.h"
#include "luabind/Class.h"
#include "luabind/engine/AssetBinders.h"

namespace orv::lua {

// Lets scripts look up an atlas's sprites by name and read their number. Both members go straight
// to the engine's SpriteAtlas, and a script should test GetSprite's result for nil before using
// it.
void BindSpriteAtlas() {
  Class<engine::SpriteAtlas>("SpriteAtlas")
      .Doc("Named sprites over texture pages.")
      .Base<engine::Object>()
      .Method("GetSprite", &engine::SpriteAtlas::GetSprite)
      .Doc("The sprite of that name, or nil.", {"name"})
      .Property("spriteCount", &engine::SpriteAtlas::spriteCount)
      .Doc("How many sprites the atlas has.");
}

}  // namespace orv::lua
