// SPDX-License-Identifier: MIT
#include "client/ui/UIGifImage.h"

#include <algorithm>
#include <cstdio>

#include "client/media/OrvAtlas.h"
#include "client/resources/OrvResource.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace orv {

using engine::Sprite;

// Plays a list of sprites as frames on an Image of the same object. A setter fills the frames,
// either at once from an atlas or through loads that end in Arrived. Update then shows the next
// frame whenever nextUpdateTime has been reached and counts the rounds down. When they are used up
// it deactivates the object, and OnDisable runs the finish callbacks through Finished. Each frame
// setter begins with ClearFrames, which also makes loads still under way drop their results.
// Copies take the playback settings, without frames or callbacks.
UIGifImage::UIGifImage(const UIGifImage& other)
    : engine::Component(other),
      updateInterval(other.updateInterval),
      roundInterval(other.roundInterval),
      playCount(other.playCount),
      autofitsize(other.autofitsize),
      start_index(other.start_index),
      end_index(other.end_index) {}

std::shared_ptr<Sprite> UIGifImage::FindAtlasSprite(const std::string& atlasName, const std::string& spriteName) {
  // An atlas listed in spriteTable is answered by OrvAtlas alone, even if the sprite is not found
  // there. Other names are looked up among the atlases already loaded.
  if (OrvAtlas::spriteTable.count(atlasName)) return OrvAtlas::Get(atlasName, spriteName);
  auto atlas = std::dynamic_pointer_cast<engine::SpriteAtlas>(
      engine::Resources::FindLoaded(atlasName, engine::AssetType::SpriteAtlas));
  return atlas ? atlas->GetSprite(spriteName) : nullptr;
}

// Finds or adds the Image on first need. The setters reach it through Show, so they do not depend
// on Awake having run.
engine::Image* UIGifImage::image() {
  if (!baseImage && gameObject()) {
    baseImage = gameObject()->GetComponent<engine::Image>();
    if (!baseImage) baseImage = gameObject()->AddComponent<engine::Image>();
  }
  return baseImage.get();
}

void UIGifImage::Awake() { image(); }

// Each enable grants the full number of rounds again; currentIndex is not rewound.
void UIGifImage::OnEnable() { nowPlayCount = playCount; }

// Any disable counts as the end, not only the one Update causes. The callbacks are given up on the
// first call, so a second one does nothing.
void UIGifImage::OnDisable() { Finished(); }

void UIGifImage::Finished() {
  // Each runs once: forget them before calling (a callback may set new ones).
  lua::Callback script = std::move(m_OverCallback);
  lua::Args args = std::move(LuaArgs);
  std::function<void()> native = std::move(m_callback);
  m_OverCallback = {};
  LuaArgs.clear();
  m_callback = nullptr;
  if (script) script.Invoke(args);
  if (native) {
    try {
      native();
    } catch (const std::exception& e) {
      engine::Log::Exception(e);
    }
  }
}

void UIGifImage::ClearFrames() {
  sprites.clear();
  m_LoadCount = 0;
  // Replacing the token expires the weak references held by pending loads, so none of them writes
  // into a slot of the new list.
  generation_ = std::make_shared<int>(0);
}

void UIGifImage::Show(const std::shared_ptr<Sprite>& s) {
  engine::Image* img = image();
  if (!img) return;
  img->setSprite(s);
  // No frame at all shows nothing (rather than a blank rectangle).
  img->setEnabled(s != nullptr);
}

void UIGifImage::SetIndices(int32_t cur, int32_t src, int32_t des) {
  currentIndex = cur;
  start_index = src;
  end_index = des;
}

void UIGifImage::SetSprite(const std::string& atlasName, const std::string& spriteName, int32_t spriteCount,
                           int32_t defcurrentIdx, int32_t defSrcIdx, int32_t defDesIdx) {
  ClearFrames();
  // With spriteCount 3 and the name "run" this looks for run0, run1 and run2. A missing sprite is
  // skipped, so without run1, run2 becomes frame 1. A count of 1 or less shows a still picture:
  // the list stays empty and Update has nothing to play.
  if (spriteCount > 1) {
    for (int32_t i = 0; i < spriteCount; ++i)
      if (auto s = FindAtlasSprite(atlasName, spriteName + std::to_string(i))) sprites.push_back(std::move(s));
    Show(sprites.empty() ? nullptr : sprites.front());
  } else {
    Show(FindAtlasSprite(atlasName, spriteName));
  }
  SetIndices(defcurrentIdx, defSrcIdx, defDesIdx);
}

namespace {
// Zeros go after a minus sign: 7 with len 3 gives "007", -7 gives "-07". A len of 0 or less, or
// above 64, leaves the number unpadded.
std::string Padded(int32_t n, int32_t len) {
  std::string s = std::to_string(n);
  if (len > 0 && static_cast<int32_t>(s.size()) < len && len <= 64)
    s.insert(s.begin() + (n < 0 ? 1 : 0), static_cast<size_t>(len) - s.size(), '0');
  return s;
}
}  // namespace

void UIGifImage::SetSpriteFromAtlas(const std::string& atlasName, const std::string& spritePrefix, int32_t startidx,
                                    int32_t spriteCount, int32_t len, int32_t defcurrentIdx, int32_t defSrcIdx,
                                    int32_t defDesIdx) {
  ClearFrames();
  if (spriteCount <= 1) {
    // Unlike SetSprite, a single sprite goes into the list, so Update plays it and playCount and
    // autofitsize apply.
    sprites.push_back(FindAtlasSprite(atlasName, spritePrefix + Padded(startidx, len)));
  } else {
    for (int32_t i = startidx; i < startidx + spriteCount; ++i)
      if (auto s = FindAtlasSprite(atlasName, spritePrefix + Padded(i, len))) sprites.push_back(std::move(s));
  }
  Show(sprites.empty() ? nullptr : sprites.front());
  SetIndices(defcurrentIdx, defSrcIdx, defDesIdx);
}

// Requests one asset per slot, so answers may come in any order. Names are numbered only for a len
// of 1 to 5: start 8, count 3, len 2 asks for 08, 09 and 10 after the prefix.
void UIGifImage::SetSprite(const std::string& abName, const std::string& spriteName, int32_t startidx,
                           int32_t spriteCount, int32_t len, bool bShaderAdd, int32_t defcurrentIdx, int32_t defSrcIdx,
                           int32_t defDesIdx) {
  ClearFrames();
  std::vector<std::string> names;
  if (spriteCount <= 0) {
    names.push_back(spriteName);
  } else {
    for (int32_t i = startidx; i < startidx + spriteCount; ++i)
      names.push_back(len >= 1 && len <= 5 ? spriteName + Padded(i, len) : spriteName);
  }
  // Every slot is counted before the first request: a loader that answers
  // at once must not see the last pending load early.
  sprites.assign(names.size(), nullptr);
  m_LoadCount = static_cast<int32_t>(names.size());
  if (engine::Image* img = image()) img->setBlend(bShaderAdd ? engine::BlendMode::Additive : engine::BlendMode::Alpha);
  Show(nullptr);
  // Must come before the requests, because Arrived reads the indices and a loader may answer
  // inside the loop.
  SetIndices(defcurrentIdx, defSrcIdx, defDesIdx);
  const std::weak_ptr<int> generation = generation_;
  engine::Handle<UIGifImage> self(this);
  for (size_t slot = 0; slot < names.size(); ++slot) {
    auto arrived = [self, generation, slot](std::shared_ptr<engine::Object> asset) {
      if (generation.expired() || !self) return;  // replaced, cleared or destroyed since
      self->Arrived(slot, asset);
    };
    if (loader) {
      loader(names[slot], abName, arrived);
    } else {
      OrvResource::LoadResByAB(names[slot], "", abName,
                               [arrived](const std::string&, const std::shared_ptr<engine::Object>& asset,
                                         const lua::Args&) { arrived(asset); });
    }
    // An immediate answer can run a finish callback that sets new frames; the remaining requests
    // would then belong to a discarded list.
    if (generation.expired()) return;
  }
}

void UIGifImage::Arrived(size_t slot, const std::shared_ptr<engine::Object>& asset) {
  if (asset && slot < sprites.size()) {
    if (auto s = std::dynamic_pointer_cast<Sprite>(asset)) {
      sprites[slot] = s;
    } else if (auto t = std::dynamic_pointer_cast<engine::Texture>(asset)) {
      sprites[slot] = Sprite::Create(t, engine::Rect{0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())},
                                     {0.5f, 0.5f}, 100.0f, t->name());
    }
  }
  // Failed loads are counted too, so one missing asset does not hold up the rest.
  if (--m_LoadCount > 0) return;
  m_LoadCount = 0;
  const int32_t last = static_cast<int32_t>(sprites.size()) - 1;
  if (end_index == -1 || end_index > last) end_index = last;
  // The inner max keeps the clamp's bounds in order, which std::clamp requires. With start 1, end
  // 4 and current 7, playback begins at 4.
  currentIndex = std::max(0, std::clamp(currentIndex, start_index, std::max(start_index, end_index)));
  // With no first frame to show, the finish callbacks run now instead of leaving their owner
  // waiting.
  if (currentIndex > last || !sprites[static_cast<size_t>(currentIndex)]) {
    Finished();
    return;
  }
  Show(sprites[static_cast<size_t>(currentIndex)]);
  if (gameObject() && !gameObject()->activeSelf()) gameObject()->SetActive(true);
}

void UIGifImage::SetByAtlas(const std::shared_ptr<engine::SpriteAtlas>& atlas) {
  ClearFrames();
  if (!atlas) return;
  for (const std::string& name : atlas->spriteNames())  // sorted by name
    if (auto s = atlas->GetSprite(name)) sprites.push_back(std::move(s));
}

void UIGifImage::SetCallBackLuaFun(lua::Callback aLuaFun, lua::Args args) {
  m_OverCallback = std::move(aLuaFun);
  LuaArgs = std::move(args);
}

void UIGifImage::SetCallBack(std::function<void()> callback) { m_callback = std::move(callback); }

void UIGifImage::Update() {
  if (m_LoadCount > 0 || sprites.empty()) return;
  const double now = engine::Time::time();
  if (now < nextUpdateTime) return;
  const int32_t count = static_cast<int32_t>(sprites.size());
  if (currentIndex >= count || currentIndex < 0) currentIndex = 0;
  const auto& frame = sprites[static_cast<size_t>(currentIndex)];
  if (!frame) return;  // waits at an empty slot
  // Tested only once the next frame is due, so the last frame stays up for its full pause. With
  // playCount 2 the counter goes 2, 1, 0, and the following due update deactivates the object.
  if (nowPlayCount == 0 && playCount != 0) {
    gameObject()->SetActive(false);
    return;
  }
  if (autofitsize) {
    if (auto* rt = gameObject()->GetComponent<engine::RectTransform>()) {
      const glm::vec2 size{frame->rect().width, frame->rect().height};
      // sizeDelta minus the rectangle's size is the part set by the anchors. For width 100,
      // sizeDelta -20 and a frame of 64, the new value is 64 - 20 - 100 = -56, which makes the
      // width 64.
      if (rt->rect().size() != size) rt->setSizeDelta(size + rt->sizeDelta() - rt->rect().size());
    }
  }
  Show(frame);
  nextUpdateTime = now + updateInterval;
  ++currentIndex;
  // An exclusive bound: end_index 4 ends the round when currentIndex reaches 5.
  const int32_t roundEnd = end_index == -1 ? count : end_index + 1;
  if (currentIndex >= roundEnd) {
    nextUpdateTime = now + std::max(updateInterval, roundInterval);
    currentIndex = start_index;
    if (playCount != 0) --nowPlayCount;
  }
}

ORV_TYPE(UIGifImage, engine::Component) {
  type.Field("updateInterval", &UIGifImage::updateInterval)
      .Doc("Seconds each frame is shown.")
      .Field("roundInterval", &UIGifImage::roundInterval)
      .Doc("Seconds of pause after the last frame of a round (at least updateInterval).")
      .Field("playCount", &UIGifImage::playCount)
      .Doc("Rounds to play; 0 plays forever.")
      .Field("autofitsize", &UIGifImage::autofitsize)
      .Doc("Whether the rectangle takes each frame's pixel size.")
      .Field("start_index", &UIGifImage::start_index)
      .Doc("First frame of a round.")
      .Field("end_index", &UIGifImage::end_index)
      .Doc("Last frame of a round; -1: the last one.");
}

}  // namespace orv
