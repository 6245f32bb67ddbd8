// SPDX-License-Identifier: MIT
#include "client/pictures/BaseAniPic.h"

#include <algorithm>

#include "client/resources/OrvResource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"

namespace orv {


// Plays a row of sprites on the object's renderer, which is looked up, or added, on first use.
// SetSprite clears the old state, reserves a slot per frame and sends the load requests; Arrived
// fills the slots and, with the last one, shows the current frame and sets the clock; Update then
// steps through them. A non-empty m_loadList holds Update back. The generation_ token lets answers
// to superseded requests fall through without touching the component.
engine::SpriteRenderer* BaseAniPic::spriteRenderer() {
  if (!m_SpriteRenderer && gameObject()) {
    auto* r = gameObject()->GetComponent<engine::SpriteRenderer>();
    if (!r) r = gameObject()->AddComponent<engine::SpriteRenderer>();
    m_SpriteRenderer = r;
    // Static, so the first renderer seen by any of these components supplies the material that
    // SetSprite uses for pictures that are not additive.
    if (!defaultMaterial) defaultMaterial = r->material();
  }
  return m_SpriteRenderer.get();
}

void BaseAniPic::Awake() { spriteRenderer(); }

// Playback deactivates the object when it ends, so enabling it again has to start a fresh count of
// rounds.
void BaseAniPic::OnEnable() { nowPlayedCount = 0; }

void BaseAniPic::Show(const std::shared_ptr<engine::Sprite>& s) {
  if (auto* r = spriteRenderer()) r->setSprite(s);
}

void BaseAniPic::SetSprite(const std::string& abName, const std::string& lockName, const std::string& spriteName,
                           int32_t startidx, int32_t spriteCount, int32_t len, bool bShaderAdd) {
  Clear();
  std::vector<std::string> names;
  if (spriteCount > 1) {
    for (int32_t i = startidx; i < startidx + spriteCount; ++i) {
      std::string n = std::to_string(i);
      // Numbers already len characters or longer stay as they are. With startidx 8, spriteCount 3
      // and len 2 the endings are 08, 09 and 10.
      if (static_cast<int32_t>(n.size()) < len) n.insert(0, static_cast<size_t>(len) - n.size(), '0');
      names.push_back(spriteName + n);
    }
  } else {
    names.push_back(spriteName);
  }
  // Taken after Clear made a new token; the weak copy expires when the next Clear replaces that
  // token or the component is destroyed.
  const std::weak_ptr<int> generation = generation_;
  auto* self = this;
  // All slots are registered before the first request, because a loader may answer at once.
  // Otherwise the first answer would empty m_loadList and start playback with a single frame.
  for (const auto& name : names) {
    sprites.emplace_back();
    m_loadList[name] = sprites.size() - 1;
  }
  for (const auto& name : names) {
    AssetArrived arrived = [generation, self](const std::string& n, std::shared_ptr<engine::Object> asset) {
      if (generation.expired()) return;  // the component went away or was set again
      self->Arrived(n, asset);
    };
    if (loader) {
      loader(name, lockName, abName, std::move(arrived));
    } else {
      OrvResource::LoadResByAB(name, lockName, abName,
                               [arrived](const std::string& n, const std::shared_ptr<engine::Object>& asset,
                                         const lua::Args&) { arrived(n, asset); });
    }
    if (generation.expired()) return;  // a callback cleared or replaced us
  }
  if (auto* r = spriteRenderer()) r->setMaterial(bShaderAdd ? engine::Material::Additive() : defaultMaterial);
  Show(nullptr);
  currentIndex = 0;
}

void BaseAniPic::Arrived(const std::string& assetName, const std::shared_ptr<engine::Object>& asset) {
  // A failed load leaves its name pending, so playback does not start.
  if (!asset) return;
  auto it = m_loadList.find(assetName);
  // An answer for a name no longer pending is ignored and cannot restart the clock.
  if (it == m_loadList.end()) return;
  std::shared_ptr<engine::Sprite> sprite = std::dynamic_pointer_cast<engine::Sprite>(asset);
  if (!sprite) {
    auto tex = std::dynamic_pointer_cast<engine::Texture>(asset);
    if (!tex) return;
    sprite = engine::Sprite::Create(
        tex, engine::Rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())}, {0.5f, 0.5f},
        100.0f, assetName);
    if (!sprite) return;
  }
  sprites[it->second] = sprite;
  m_loadList.erase(it);
  if (!m_loadList.empty()) return;
  if (currentIndex >= 0 && currentIndex < static_cast<int32_t>(sprites.size())) Show(sprites[static_cast<size_t>(currentIndex)]);
  nowPlayedCount = 0;
  // With the default interval of 0.3 and a delay of 1, the first frame stays for 1.3 seconds.
  nextUpdateTime = engine::Time::time() + updateInterval + delay;
  if (gameObject() && !gameObject()->activeSelf()) gameObject()->SetActive(true);
}

void BaseAniPic::Update() {
  if (!m_loadList.empty() || sprites.empty() || engine::Time::time() < nextUpdateTime) return;
  double wait = updateInterval;
  ++currentIndex;
  if (currentIndex >= static_cast<int32_t>(sprites.size())) {
    // With an interval of 0.3 and a roundInterval of 2, the first frame of a new round stays for 2
    // seconds.
    wait = std::max(updateInterval, roundInterval);
    currentIndex = 0;
    ++nowPlayedCount;
    if (playCount != 0 && nowPlayedCount >= playCount) {
      // Taken out of the member before it runs, so it fires once and a callback it installs itself
      // is kept.
      lua::Callback over = std::exchange(m_OverCallback, lua::Callback());
      m_FrameUpdateCallback = lua::Callback();
      if (over) over.Invoke(LuaArgs);
      if (gameObject()) gameObject()->SetActive(false);
      return;
    }
  }
  const auto& s = sprites[static_cast<size_t>(currentIndex)];
  if (!s) return;
  Show(s);
  if (m_FrameUpdateCallback) m_FrameUpdateCallback.Invoke({lua::Value(currentIndex)});
  nextUpdateTime = engine::Time::time() + wait;
}

void BaseAniPic::SetCallBackLuaFun(lua::Callback aLuaFun, lua::Args args) {
  m_OverCallback = std::move(aLuaFun);
  LuaArgs = std::move(args);
}

void BaseAniPic::SetUpdateFrameCallBackLuaFun(lua::Callback aLuaFun) { m_FrameUpdateCallback = std::move(aLuaFun); }

void BaseAniPic::Clear() {
  generation_ = std::make_shared<int>(0);
  sprites.clear();
  m_loadList.clear();
  Show(nullptr);
  currentIndex = 0;
}

}  // namespace orv
