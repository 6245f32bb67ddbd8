// SPDX-License-Identifier: MIT
// The map's background picture. A map narrower than 2048 pixels has one
// picture ("Map_<id>.Map"); a wider one is cut into 128-pixel square pieces
// ("Map_<id>_<nnnn>", numbered row-major from 1 with `m_Block_Rows` pieces a
// row), and only the pieces under the map manager's draw rectangle are loaded
// and shown, on a fixed pool of 120 renderers moved about as the view moves.
// The ready callback of a load runs once: when the whole picture arrived, or
// when every piece of the first layout was answered.
//
// Pictures are 100 pixels per world unit with a centred pivot, at depth 1.1
// (behind elements and roles). Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/map/MapRecords.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace orv::engine {
class Object;
class Sprite;
class SpriteRenderer;
}  // namespace orv::engine

namespace orv {

class MapWallPaper final : public engine::Component {
  ORV_COMPONENT(MapWallPaper)

 public:
  static constexpr int32_t cSingleMapWith = 2048;
  static constexpr int32_t cMapPiceNum = 120;
  static inline const std::string cRes_Base_Map = "BaseMap";
  static inline const std::string cRes_Map_Name = "Map_{0}.Map";
  static inline const std::string cRes_MapPice_Name = "Map_{0}_{1:0000}";
  static inline const std::string cObj_MapPice_Name = "Map_{0:000}";

  // A loaded picture: a sprite as it is, a texture as a sprite over all of it
  // (centred pivot, 100 pixels a world unit); nullptr for anything else.
  // The map's elements and doors take their frames the same way.
  static std::shared_ptr<engine::Sprite> PictureOf(const std::shared_ptr<engine::Object>& asset);
  // "Map_<id>_<n as four digits>".
  static std::string PiceName(const std::string& mapId, int32_t n);

  // Once per run: the piece size and the picture template request.
  void Initialize(int32_t PiceSize);
  // The template arrived (nullptr: absent): the whole-map object and the pool.
  void LoadBaseMap(const std::string& name, const std::shared_ptr<engine::Object>& asset);
  void LoadMapWallPaper(const sMapData& aMap, std::function<void()> aCallBack);
  // Lays out the pieces under the draw rectangle (split maps only).
  void LoadSliptlMap();
  void LoadMapTexture(const std::string& name, const std::shared_ptr<engine::Object>& asset);
  void LoadSliptMapTexture(const std::string& name, const std::shared_ptr<engine::Object>& asset);
  const std::string& Map_Id() const { return m_MapData.MapId; }

  int32_t cPiceSize = 128;
  sMapData m_MapData;
  int32_t m_Block_Rows = 0;
  int32_t o_Black_X = -1, o_Black_Y = -1, o_Black_End_X = -1, o_Black_End_Y = -1;
  std::vector<std::string> m_MapPice;
  std::map<std::string, std::shared_ptr<engine::Sprite>> m_MapPiceTextureDir;
  std::map<std::string, int32_t> m_MapPicPos;
  bool m_bIntoSplitMap = false;
  std::set<std::string> m_InToLoad;
  std::function<void()> m_LoadCallBack;
  engine::Handle<engine::GameObject> m_BaseMap;
  engine::Handle<engine::SpriteRenderer> m_MapRender;
  engine::Handle<engine::GameObject> m_PicePool;
  std::vector<engine::Handle<engine::SpriteRenderer>> m_MapRemderList;
  bool initialized = false;

  void OnDestroy() override;

 private:
  void ClearPice();
  void CallReady();
};

}  // namespace orv
