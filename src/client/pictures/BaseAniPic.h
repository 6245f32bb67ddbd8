// SPDX-License-Identifier: MIT
// A flip-book animation on a scene sprite renderer (effects and animated
// props placed by scripts). The frames are separate image assets loaded
// asynchronously from a bundle; playback starts once all of them arrived,
// loops playCount rounds (0 = forever) with an optional pause on the first
// frame of each new round, reports every shown frame and the end of playback
// to script functions, and deactivates its object when it ends.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "luabind/Callback.h"
#include "luabind/Value.h"

namespace orv::engine {
class Material;
class Sprite;
class SpriteRenderer;
}  // namespace orv::engine

namespace orv {

class BaseAniPic final : public engine::Component {
  ORV_COMPONENT(BaseAniPic)

 public:
  // What the asset loader answers: the asset name and the asset (a sprite or
  // a texture; none when it could not be loaded).
  using AssetArrived = std::function<void(const std::string& assetName, std::shared_ptr<engine::Object> asset)>;
  // Loads `assetName` from bundle `abName` under lock `lockName`, answering
  // once (now or later). Empty (the default): OrvResource::LoadResByAB.
  using AssetLoader = std::function<void(const std::string& assetName, const std::string& lockName,
                                         const std::string& abName, AssetArrived callback)>;
  static inline AssetLoader loader;

  static inline std::shared_ptr<engine::Material> defaultMaterial;
  float delay = 0;              // [Unit: seconds] extra wait before the second frame after loading
  float updateInterval = 0.3f;  // [Unit: seconds] time each frame is shown
  float roundInterval = 0;      // [Unit: seconds] minimum time the first frame of a new round is shown
  int32_t playCount = 0;        // rounds to play; 0 = forever
  int32_t nowPlayedCount = 0;
  engine::Handle<engine::SpriteRenderer> m_SpriteRenderer;
  std::vector<std::shared_ptr<engine::Sprite>> sprites;  // a slot is empty until its asset arrives
  std::map<std::string, size_t> m_loadList;              // pending: asset name -> slot
  int32_t currentIndex = 0;
  double nextUpdateTime = 0;  // [Unit: seconds of game time]
  lua::Callback m_OverCallback;
  lua::Args LuaArgs;
  lua::Callback m_FrameUpdateCallback;

  // Requests spriteName + i for i = startidx .. startidx + spriteCount - 1
  // (i in decimal, left-padded with "0" to len characters) when spriteCount >
  // 1, else spriteName alone; bShaderAdd picks the additive material.
  void SetSprite(const std::string& abName, const std::string& lockName, const std::string& spriteName,
                 int32_t startidx, int32_t spriteCount, int32_t len, bool bShaderAdd);
  void SetCallBackLuaFun(lua::Callback aLuaFun, lua::Args args);
  void SetUpdateFrameCallBackLuaFun(lua::Callback aLuaFun);
  void Clear();
  engine::SpriteRenderer* spriteRenderer();

  // Engine calls.
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void Arrived(const std::string& assetName, const std::shared_ptr<engine::Object>& asset);
  void Show(const std::shared_ptr<engine::Sprite>& s);
  // Tells loads of an earlier SetSprite (or of a cleared or destroyed
  // component) apart from the current ones.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace orv
