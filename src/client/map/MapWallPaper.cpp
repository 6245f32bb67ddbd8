// SPDX-License-Identifier: MIT
#include "client/map/MapWallPaper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "client/map/MapManager.h"
#include "client/packing/RMSGlobal.h"
#include "client/resources/OrvResource.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Graphic.h"

namespace orv {

namespace {

using engine::Log;

// Draws a map's background, either as one picture on a base object or as square pieces on pooled
// renderers. Initialize must run first: it makes the pool object and asks for the template from
// which LoadBaseMap builds the renderers. LoadMapWallPaper then clears the last map, stores the
// new one and takes the path its width selects. Picture answers are matched against the current
// map id before they reach a renderer. For pieces, m_MapPice, m_MapPicPos and m_MapPiceTextureDir
// are tied together by the piece name and have to stay in step.
std::string Digits(int32_t n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d", width, n);
  return buf;
}

// The map's own bundle folder ("map/map_<id>").
std::string MapBundle(const std::string& mapId) {
  // The placeholder is looked for rather than assumed, so a pattern without one is used unchanged
  // instead of making replace throw.
  std::string s = MapManager::cMapEleAssetName;
  const size_t at = s.find("{0}");
  if (at != std::string::npos) s.replace(at, 3, mapId);
  return RMSGlobal::GetMapABDir(s);
}

// Falls back to a plain object when there is no template or it gives no instance, so the caller
// gets a usable object with a sprite renderer either way.
engine::GameObject* MakePicture(const engine::ObjectTemplate* tmpl, engine::Transform* parent, const std::string& name,
                                int layer) {
  engine::GameObject* go = tmpl ? tmpl->Instantiate(parent) : nullptr;
  if (!go) {
    go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent, false);
  }
  go->setName(name);
  go->setLayer(layer);
  // Rotation and position are reset because an instance may bring its template's own; the layout
  // code sets positions alone and relies on no rotation.
  go->transform()->setLocalRotation(glm::quat(1, 0, 0, 0));
  go->transform()->setLocalPosition(glm::vec3(0));
  if (!go->GetComponent<engine::SpriteRenderer>()) go->AddComponent<engine::SpriteRenderer>();
  return go;
}

}  // namespace

std::shared_ptr<engine::Sprite> MapWallPaper::PictureOf(const std::shared_ptr<engine::Object>& asset) {
  if (auto s = std::dynamic_pointer_cast<engine::Sprite>(asset)) return s;
  if (auto t = std::dynamic_pointer_cast<engine::Texture>(asset))
    return engine::Sprite::Create(t, engine::Rect(0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())),
                                  {0.5f, 0.5f}, 100.0f, t->name());
  return nullptr;
}

// Four digits is a minimum width: 34 gives "0034", while 12345 keeps all five digits.
std::string MapWallPaper::PiceName(const std::string& mapId, int32_t n) { return "Map_" + mapId + "_" + Digits(n, 4); }

void MapWallPaper::Initialize(int32_t PiceSize) {
  Log::Info("MapWallPaper  Initialize");
  cPiceSize = PiceSize;
  engine::GameObject* pool = engine::GameObject::Create("MapPice_Pool");
  pool->setLayer(gameObject()->layer());
  pool->transform()->SetParent(transform(), false);
  // Stored before the request, so that LoadBaseMap finds the pool even if the answer comes back at
  // once.
  m_PicePool = pool;
  // The handle, not a raw pointer, goes into the callback: it tests false once the component is
  // gone.
  engine::Handle<MapWallPaper> self(this);
  OrvResource::LoadRes(cRes_Base_Map, "", [self](const std::string& name, const std::shared_ptr<engine::Object>& asset,
                                                  const lua::Args&) {
    if (self) self->LoadBaseMap(name, asset);
  });
}

void MapWallPaper::LoadBaseMap(const std::string& name, const std::shared_ptr<engine::Object>& asset) {
  if (!asset) {
    Log::Error("LoadBaseMap is null !!! " + name);
    return;
  }
  // A second answer must not build a second base object and pool. After a null asset the flag is
  // still false, so a later call can do the work.
  if (initialized) return;
  // Any picture object serves: a template with a sprite renderer, or, when
  // the asset is something else, a plain object with one.
  const auto* tmpl = dynamic_cast<const engine::ObjectTemplate*>(asset.get());
  const int layer = gameObject()->layer();
  engine::GameObject* base = MakePicture(tmpl, transform(), "BaseMap", layer);
  m_BaseMap = base;
  m_MapRender = base->GetComponent<engine::SpriteRenderer>();
  engine::Transform* pool = m_PicePool ? m_PicePool->transform() : transform();
  m_MapRemderList.clear();
  for (int32_t i = 0; i < cMapPiceNum; ++i) {
    engine::GameObject* go = MakePicture(tmpl, pool, "Map_" + Digits(i, 3), layer);
    m_MapRemderList.emplace_back(go->GetComponent<engine::SpriteRenderer>());
    if (auto* g = go->GetComponent<engine::Graphic>()) g->raycastTarget = false;
  }
  initialized = true;
}

// Works from the piece names of the map being left, so it has to run before anything changes
// m_MapPice.
void MapWallPaper::ClearPice() {
  if (m_MapRender) m_MapRender->setSprite(nullptr);
  // Block indices in LoadSliptlMap start at 0 or more, so -1 can't match and the next layout is
  // sure to be carried out.
  o_Black_X = o_Black_Y = -1;
  o_Black_End_X = o_Black_End_Y = -1;
  for (const std::string& name : m_MapPice) m_MapPiceTextureDir.erase(name);
  for (auto& r : m_MapRemderList)
    if (r) r->setSprite(nullptr);
  // Sprites are stored for names in m_MapPice alone, so anything left after erasing those names
  // means the two have drifted apart. It is logged, then cleared with the rest.
  if (!m_MapPiceTextureDir.empty()) Log::Error("ClearPice Error, m_MapPiceTextureDir not clear !!");
  m_MapPice.clear();
  m_MapPiceTextureDir.clear();
  m_MapPicPos.clear();
}

void MapWallPaper::LoadMapWallPaper(const sMapData& aMap, std::function<void()> aCallBack) {
  ClearPice();
  m_InToLoad.clear();
  m_bIntoSplitMap = false;
  // Replaces a callback still waiting from an earlier load, which then doesn't run.
  m_LoadCallBack = std::move(aCallBack);
  // Set before any request, because the answers compare their captured id with m_MapData.MapId.
  m_MapData = aMap;
  // Whole pieces per row: a width of 4000 with 128-pixel pieces gives 31. Piece numbers depend on
  // this value.
  m_Block_Rows = cPiceSize > 0 ? aMap.Width / cPiceSize : 0;
  engine::Handle<MapWallPaper> self(this);
  // Half the size at 100 pixels a unit is the factor 0.005, which puts the centred picture's upper
  // left corner at the origin. A map of 1000 by 600 goes to (5, -3); y is negative because map
  // rows run downwards.
  if (aMap.Width < cSingleMapWith) {
    if (m_BaseMap)
      m_BaseMap->transform()->setLocalPosition(glm::vec3(static_cast<float>(aMap.Width) * 0.005f,
                                                         -static_cast<float>(aMap.Height) * 0.005f,
                                                         MapManager::cFlt_MaP_Base_Z));
    const std::string mapId = aMap.MapId;
    std::string name = "Map_" + mapId + ".Map";
    OrvResource::LoadResByAB(name, MapManager::GetMapLoackName(), MapBundle(mapId),
                             [self, mapId](const std::string& n, const std::shared_ptr<engine::Object>& asset,
                                           const lua::Args&) {
                               // An answer for a map that is no longer the current one is dropped.
                               if (self && self->m_MapData.MapId == mapId) self->LoadMapTexture(n, asset);
                             });
    return;
  }
  // Must be set before the layout, which notes the pieces to wait for only while this flag is on.
  m_bIntoSplitMap = true;
  LoadSliptlMap();
}

// The callback is moved out and the member emptied before the call, so a callback that starts
// another load keeps the new callback it registers, and none runs twice.
void MapWallPaper::CallReady() {
  auto cb = std::move(m_LoadCallBack);
  m_LoadCallBack = nullptr;
  if (cb) cb();
}

void MapWallPaper::LoadMapTexture(const std::string& name, const std::shared_ptr<engine::Object>& asset) {
  auto picture = asset ? PictureOf(asset) : nullptr;
  if (!picture) {
    Log::Error("LoadMapTexture is null !!! " + name);
    return;
  }
  if (m_MapRender) m_MapRender->setSprite(picture);
  CallReady();
}

// Turns the draw rectangle into a half-open range of blocks, then reuses, requests or releases
// pieces by comparing it with the last layout. With 128-pixel pieces, left 300, right 1500, top
// 200 and bottom 900 give columns 2 to 10 and rows 1 to 6, so 54 pieces.
void MapWallPaper::LoadSliptlMap() {
  if (m_MapData.Width < cSingleMapWith || !MapManager::HasInstance() || cPiceSize <= 0) return;
  const MapManager& m = *MapManager::instance();
  const int32_t P = cPiceSize;
  const int32_t W = m_MapData.Width, H = m_MapData.Height;
  const auto left = static_cast<int32_t>(m.m_Draw_Left), right = static_cast<int32_t>(m.m_Draw_Right);
  const auto top = static_cast<int32_t>(m.m_Draw_Top), bottom = static_cast<int32_t>(m.m_Draw_Bottom);
  const int32_t a = std::max(0, left) / P;
  const int32_t c = std::min(W, right) / P;
  const int32_t r0 = std::max(0, top) / P;
  int32_t r1 = 0;
  bool partial = false;
  // At the lower edge the row count rounds up to include a cut-off last row. A height of 3000
  // gives 24 rows, the last one 56 pixels high.
  if (bottom >= H) {
    r1 = (H + P - 1) / P;
    partial = H % P != 0;
  } else {
    r1 = bottom / P;
  }
  // Movement within the same blocks changes nothing, so the work below is skipped.
  if (a == o_Black_X && r0 == o_Black_Y && c == o_Black_End_X && r1 == o_Black_End_Y) return;
  o_Black_X = a;
  o_Black_Y = r0;
  o_Black_End_X = c;
  o_Black_End_Y = r1;

  // Starts as the old layout's names. Pieces kept are taken out in the loop, and what remains has
  // left the layout.
  std::set<std::string> previous(m_MapPice.begin(), m_MapPice.end());
  m_MapPice.clear();
  m_MapPicPos.clear();
  const std::string mapId = m_MapData.MapId;
  engine::Handle<MapWallPaper> self(this);
  int32_t index = 0;
  for (int32_t r = r0; r < r1; ++r) {
    for (int32_t k = a; k < c; ++k) {
      if (index >= static_cast<int32_t>(m_MapRemderList.size()) || index >= cMapPiceNum) {
        // The pool holds 120: a draw rectangle over more pieces leaves the rest out.
        if (index == cMapPiceNum) Log::Warning("LoadSliptlMap more pieces than renderers, map: " + mapId);
        // Counting goes on past the pool's end so that the equality test above is met once, giving
        // one warning per layout instead of one per piece.
        ++index;
        continue;
      }
      // Column 2 of row 1 with 31 pieces a row is 2 + 1 + 31 = 34.
      const int32_t n = k + 1 + r * m_Block_Rows;
      const std::string name = PiceName(mapId, n);
      float y = -static_cast<float>(r * P + P / 2) * 0.01f;
      // A cut-off last row has its centre higher up. For height 3000 the usual centre is 3008
      // pixels down; (3072 - 3000) / 2 = 36 brings it to 2972, the middle of 2944 to 3000.
      if (partial && r == r1 - 1) y += static_cast<float>(r1 * P - H) / 2.0f * 0.01f;
      engine::SpriteRenderer* renderer = m_MapRemderList[static_cast<size_t>(index)].get();
      if (renderer)
        renderer->transform()->setLocalPosition(
            glm::vec3(static_cast<float>(k * P + P / 2) * 0.01f, y, MapManager::cFlt_MaP_Base_Z));
      // Recorded before the request, since the answer finds its renderer through this map.
      m_MapPicPos[name] = index;
      m_MapPice.push_back(name);
      // A kept piece may have moved to another renderer, so its sprite is set again. If it is
      // still loading, no second request is made: the pending answer will look up the new index.
      if (previous.erase(name)) {
        auto it = m_MapPiceTextureDir.find(name);
        if (it != m_MapPiceTextureDir.end() && renderer) renderer->setSprite(it->second);
      } else {
        if (m_bIntoSplitMap) m_InToLoad.insert(name);
        OrvResource::LoadResByAB(name, MapManager::GetMapLoackName(), MapBundle(mapId),
                                 [self, mapId](const std::string& nm, const std::shared_ptr<engine::Object>& asset,
                                               const lua::Args&) {
                                   if (self && self->m_MapData.MapId == mapId) self->LoadSliptMapTexture(nm, asset);
                                 });
      }
      ++index;
    }
  }
  // Drops the sprites of pieces that left the layout, so the store doesn't grow as the view moves.
  for (const std::string& name : previous) m_MapPiceTextureDir.erase(name);
}

void MapWallPaper::LoadSliptMapTexture(const std::string& name, const std::shared_ptr<engine::Object>& asset) {
  auto picture = asset ? PictureOf(asset) : nullptr;
  if (!picture) Log::Error("LoadMapTexture is null !!! " + name);
  // A piece can leave the layout while loading; its picture is then neither stored nor shown.
  if (picture && std::find(m_MapPice.begin(), m_MapPice.end(), name) != m_MapPice.end()) {
    m_MapPiceTextureDir[name] = picture;
    auto it = m_MapPicPos.find(name);
    if (it != m_MapPicPos.end() && it->second < static_cast<int32_t>(m_MapRemderList.size()))
      if (auto* r = m_MapRemderList[static_cast<size_t>(it->second)].get()) r->setSprite(picture);
  }
  // Failed pieces and those no longer laid out are counted off too, otherwise one missing picture
  // would hold back the ready callback.
  if (m_bIntoSplitMap) {
    m_InToLoad.erase(name);
    if (m_InToLoad.empty()) {
      m_bIntoSplitMap = false;
      CallReady();
    }
  }
}

void MapWallPaper::OnDestroy() {
  initialized = false;
  if (m_PicePool) engine::Engine::Get().Destroy(m_PicePool.get());
  if (m_BaseMap) engine::Engine::Get().Destroy(m_BaseMap.get());
  m_MapRemderList.clear();
}

}  // namespace orv
