// SPDX-License-Identifier: MIT
// A flip-book on a UI image: a list of sprites shown one after another every
// updateInterval seconds of game time, a pause of max(updateInterval,
// roundInterval) after each round, and playCount rounds (0 = forever) after
// which the object deactivates and the finish callbacks run. A round runs
// from start_index to end_index (-1: the last frame).
//
// Frames come from a sprite atlas by name (SetSprite with three numbers,
// SetSpriteFromAtlas, SetByAtlas) or from a bundle, loaded asynchronously
// (SetSprite with abName): slots stay empty until their asset arrives, and
// playback waits at an empty slot. The inline images of UIText are these.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "luabind/Callback.h"
#include "luabind/Value.h"

namespace orv::engine {
class Image;
class Sprite;
class SpriteAtlas;
}  // namespace orv::engine

namespace orv {

class UIGifImage final : public engine::Component {
  ORV_COMPONENT(UIGifImage)

 public:
  // What the asset loader answers: the slot's asset (a sprite or a texture;
  // none when it could not be loaded).
  using AssetArrived = std::function<void(std::shared_ptr<engine::Object> asset)>;
  // Loads `assetName` from bundle `abName` with the empty lock name,
  // answering once (now or later). Empty (the default): OrvResource::LoadResByAB.
  using AssetLoader =
      std::function<void(const std::string& assetName, const std::string& abName, AssetArrived callback)>;
  static inline AssetLoader loader;
  // A sprite of a named atlas: OrvAtlas::Get (with its fallbacks) for the
  // atlases it holds, else the sprite atlas asset of that name among the
  // loaded assets; nullptr when neither has it.
  static std::shared_ptr<engine::Sprite> FindAtlasSprite(const std::string& atlasName, const std::string& spriteName);

  UIGifImage() = default;
  // A copy starts with no frames and no callbacks.
  UIGifImage(const UIGifImage& other);
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  engine::Handle<engine::Image> baseImage;
  float updateInterval = 0.3f;  // [Unit: seconds]
  float roundInterval = 0;      // [Unit: seconds] pause after a round (at least updateInterval)
  int32_t playCount = 0;        // rounds; 0 = forever
  bool autofitsize = false;     // size the rect to the frame's texture
  std::vector<std::shared_ptr<engine::Sprite>> sprites;  // a slot may be empty while loading
  int32_t currentIndex = 0;
  double nextUpdateTime = 0;  // [Unit: seconds of game time]
  int32_t nowPlayCount = 0;   // rounds left
  int32_t start_index = 0;
  int32_t end_index = -1;
  int32_t m_LoadCount = 0;
  lua::Callback m_OverCallback;
  lua::Args LuaArgs;
  std::function<void()> m_callback;

  // spriteCount > 1: the frames spriteName + 0 .. spriteCount - 1 of the
  // atlas (missing ones skipped); otherwise the still sprite spriteName.
  void SetSprite(const std::string& atlasName, const std::string& spriteName, int32_t spriteCount,
                 int32_t defcurrentIdx = 0, int32_t defSrcIdx = 0, int32_t defDesIdx = -1);
  // Frames spritePrefix + the number left-padded with "0" to len digits,
  // startidx .. startidx + spriteCount - 1.
  void SetSpriteFromAtlas(const std::string& atlasName, const std::string& spritePrefix, int32_t startidx,
                          int32_t spriteCount, int32_t len, int32_t defcurrentIdx = 0, int32_t defSrcIdx = 0,
                          int32_t defDesIdx = -1);
  // The frames from a bundle, asynchronously: spriteName followed by the
  // number (len 1..5 digits) for startidx .. startidx + spriteCount - 1, or
  // spriteName alone when spriteCount <= 0. bShaderAdd: additive blending.
  void SetSprite(const std::string& abName, const std::string& spriteName, int32_t startidx, int32_t spriteCount,
                 int32_t len, bool bShaderAdd, int32_t defcurrentIdx = 0, int32_t defSrcIdx = 0,
                 int32_t defDesIdx = -1);
  // Every sprite of the atlas, sorted by name.
  void SetByAtlas(const std::shared_ptr<engine::SpriteAtlas>& atlas);
  void SetCallBackLuaFun(lua::Callback aLuaFun, lua::Args args);
  void SetCallBack(std::function<void()> callback);
  void ResetNowPlayCount() { nowPlayCount = playCount; }
  engine::Image* image();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ClearFrames();
  void Show(const std::shared_ptr<engine::Sprite>& s);
  void SetIndices(int32_t cur, int32_t src, int32_t des);
  void Arrived(size_t slot, const std::shared_ptr<engine::Object>& asset);
  void Finished();
  // Tells loads of an earlier SetSprite apart from the current ones.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace orv
