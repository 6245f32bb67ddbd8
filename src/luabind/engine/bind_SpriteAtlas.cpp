// SPDX-License-Identifier: MIT
// SpriteAtlas as scripts see it: GetSprite(name), spriteCount.
#include "engine/assets/SpriteAtlas.h"
#include "engine/gfx/Sprite.h"
#include "luabind/Class.h"
#include "luabind/engine/AssetBinders.h"

namespace orv::lua {

void BindSpriteAtlas() {
  Class<engine::SpriteAtlas>("SpriteAtlas")
      .Base<engine::Object>()
      .Method("GetSprite", &engine::SpriteAtlas::GetSprite)
      .Property("spriteCount", &engine::SpriteAtlas::spriteCount);
}

}  // namespace orv::lua
