// SPDX-License-Identifier: MIT
// BaseAniPic as scripts see it: SetSprite, the end and frame callbacks,
// Clear, and its timing properties; scripts add one with
// go:AddComponent("BaseAniPic").
#include "client/pictures/BaseAniPic.h"
#include "engine/core/ComponentFactory.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "luabind/Class.h"

// Makes the flip-book component available to scripts in two steps: the class description, then the
// factory registration. Calls that take a lock name or a script function go through small lambdas,
// which convert the script values before BaseAniPic sees them, while Clear and the timing values
// are bound straight to the members. The frame count and the renderer are computed on each read
// and have no setter here.
ORV_LUA_BINDING(BaseAniPic) {
  using orv::BaseAniPic;
  using orv::lua::Value;
  // Each Doc belongs to the entry declared just before it, the first one to the class itself, so
  // an entry has to be moved or inserted together with its Doc.
  orv::lua::Class<BaseAniPic>("BaseAniPic")
      .Doc("A flip-book animation on the object's sprite renderer, frames loaded from a bundle.")
      .Base<orv::engine::Component>()
      .Method("SetSprite",
              +[](BaseAniPic& a, std::string ab, Value lock, std::string name, int start, int count, int len,
                  bool additive) { a.SetSprite(ab, lock.asString(), name, start, count, len, additive); })
      .Doc("Loads the frames spriteName + index (startidx.., zero-padded to len) from a bundle; bShaderAdd: additive.", {"abName", "lockName", "spriteName", "startidx", "spriteCount", "len", "bShaderAdd"})
      .Method("SetCallBackLuaFun", +[](BaseAniPic& a, orv::lua::Callback f, orv::lua::Args args) {
        // The callback gets this component as its owner before it is stored. The extra arguments
        // arrive by value, so they can be moved on without another copy.
        a.SetCallBackLuaFun(f.SetOwner(&a), std::move(args));
      })
      .Doc("The function called once with args when playback ends.", {"aLuaFun", "args"})
      .Method("SetUpdateFrameCallBackLuaFun",
              +[](BaseAniPic& a, orv::lua::Callback f) { a.SetUpdateFrameCallBackLuaFun(f.SetOwner(&a)); })
      .Doc("The function called with the frame index after each frame change.", {"aLuaFun"})
      .Method("Clear", &BaseAniPic::Clear)
      .Doc("Empties the frames and the pending loads.")
      .Property("delay", &BaseAniPic::delay)
      .Doc("Extra seconds before the second frame after loading.")
      .Property("updateInterval", &BaseAniPic::updateInterval)
      .Doc("Seconds each frame is shown.")
      .Property("roundInterval", &BaseAniPic::roundInterval)
      .Doc("Minimum seconds the first frame of a new round is shown.")
      .Property("playCount", &BaseAniPic::playCount)
      .Doc("Rounds to play; 0 = forever.")
      .Property("nowPlayedCount", &BaseAniPic::nowPlayedCount)
      .Doc("Rounds completed.")
      .Property("currentIndex", &BaseAniPic::currentIndex)
      .Doc("The frame shown.")
      .Property("spriteCount", +[](const BaseAniPic& a) { return static_cast<int>(a.sprites.size()); })
      .Doc("Number of frame slots.")
      .Property("spriteRenderer", +[](BaseAniPic& a) { return static_cast<orv::engine::Component*>(a.spriteRenderer()); })
      .Doc("The sprite renderer the frames show on.");
  orv::engine::ComponentFactory::Register<BaseAniPic>();
}
