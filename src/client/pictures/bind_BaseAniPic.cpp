// SPDX-License-Identifier: MIT
// BaseAniPic as scripts see it: SetSprite, the end and frame callbacks,
// Clear, and its timing properties; scripts add one with
// go:AddComponent("BaseAniPic").
#include "client/pictures/BaseAniPic.h"
#include "engine/core/ComponentFactory.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(BaseAniPic) {
  using orv::BaseAniPic;
  using orv::lua::Value;
  orv::lua::Class<BaseAniPic>("BaseAniPic")
      .Base<orv::engine::Component>()
      .Method("SetSprite",
              +[](BaseAniPic& a, std::string ab, Value lock, std::string name, int start, int count, int len,
                  bool additive) { a.SetSprite(ab, lock.asString(), name, start, count, len, additive); })
      .Method("SetCallBackLuaFun", +[](BaseAniPic& a, orv::lua::Callback f, orv::lua::Args args) {
        a.SetCallBackLuaFun(f.SetOwner(&a), std::move(args));
      })
      .Method("SetUpdateFrameCallBackLuaFun",
              +[](BaseAniPic& a, orv::lua::Callback f) { a.SetUpdateFrameCallBackLuaFun(f.SetOwner(&a)); })
      .Method("Clear", &BaseAniPic::Clear)
      .Property("delay", &BaseAniPic::delay)
      .Property("updateInterval", &BaseAniPic::updateInterval)
      .Property("roundInterval", &BaseAniPic::roundInterval)
      .Property("playCount", &BaseAniPic::playCount)
      .Property("nowPlayedCount", &BaseAniPic::nowPlayedCount)
      .Property("currentIndex", &BaseAniPic::currentIndex)
      .Property("spriteCount", +[](const BaseAniPic& a) { return static_cast<int>(a.sprites.size()); })
      .Property("spriteRenderer", +[](BaseAniPic& a) { return static_cast<orv::engine::Component*>(a.spriteRenderer()); });
  orv::engine::ComponentFactory::Register<BaseAniPic>();
}
