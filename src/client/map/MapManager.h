// SPDX-License-Identifier: MIT
// MapManager, the part of it that needs no drawing: the map list, the block
// grid with its test and the blocked-target search, the navigation data (from
// a prebuilt file or built from the grid), and the conversions between map
// pixels, world units and block cells.
//
// Coordinates: map pixels have their origin at the map's top-left, y down;
// world units are 100 map pixels each, y up, so the map lies at y <= 0; the
// block grid has cells of 16 x 16 map pixels. Every conversion works in
// single precision exactly as written in the table of its function.
//
// Navigation: the grid becomes one flat box per walkable cell, 1.5 cells wide,
// built with the settings in `nmbs` in build space (y up) and placed rotated
// -90 degrees about x, so build-space (x, 0, z) lies at world (x, z, 0).
// docs/nav.md explains the settings.
//
// The class-wide state is what the scripts and the role objects read; the
// camera, wallpaper, elements, doors and pointer routing are still to come.
// Main thread only.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/map/MapRecords.h"
#include "engine/core/Component.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder.h"

namespace orv::engine {
class Object;
}

namespace orv {

class MapManager final : public engine::Component {
  ORV_COMPONENT(MapManager)

 public:
  static constexpr int32_t ROOMBASENUM = 100000000;
  static constexpr int32_t ROOMBASENUM_Max = 109999999;
  static inline std::string cMapEleAssetName = "map_{0}";
  static inline std::string cRes_Map_Info = "Map_Info";
  static inline std::string cRes_Map_Data = "map_data";
  static inline std::string cRes_Map_BlockFile = "Map_Block_{0}";
  static inline std::string cRes_LockName_always = "map_always";
  static inline std::string cRes_LockName = "map_lock_";
  static inline std::string cRes_NavMeshAb = "map_navmesh";
  static inline std::string navMeshAssetSuffix = "_NavmeshData.asset";
  static inline int32_t cView_Pice_Size = 128;
  static inline float cMapRatio = 0.01f;
  static inline int32_t cMapRatioRevert = 100;
  static inline float cFlt_MaP_Base_Z = 1.1f;
  static inline float cFlt_MaP_Ele_Z = 1.0f;
  static inline double cDble_Interval_Time = 80.0;
  static inline double cDble_Role_Move_Time = 30.0;
  static inline double cDble_Ele_Time = 150.0;
  static inline double cCheck_Over_Time = 100.0;
  static constexpr int32_t CheckMoveTargetSampleCount = 20;
  static inline int32_t cInt_Block_Width = 16;
  static inline float cFlt_Block_Size = 16 * 0.01f;

  // ---- conversions (class-wide, single precision)
  static sMapPos WorldToMapGrid(const glm::vec3& aPos);
  static sMapPos WorldToMapGridAbs(const glm::vec3& aPos);
  static glm::vec3 MapGridToWorld(int32_t x, int32_t y);
  static glm::vec3 MapToWorld(uint16_t x, uint16_t y);
  static sMapPos WorldToMap(const glm::vec3& aPos);

  // ---- the map list
  static inline std::unordered_map<std::string, sMapData> m_MapData;
  static inline sMapData m_nowMap;
  static inline std::string MapID;
  // Reads the list text (one "id,width,height,block_w,block_h" per line; the
  // first line of an id wins). A line with fewer than five fields or a size
  // that is no number throws std::runtime_error; the entries before it stay.
  static void LoadAllMapData(const std::string& text);
  // Makes `mapId` the current map (no loading of its files yet); false with
  // the error line when the list has no such id.
  static bool SelectMap(const std::string& mapId);

  // ---- loading through the asset loader (OrvResource), under the lock
  // "map_always" from the map bundle folders.
  // Requests the map list "Map_Info"; its callback is OnMapList.
  static void RequestMapList();
  // Requests the block file of the map and, when the map's navigation comes
  // from a file, its prebuilt navigation data (callbacks OnBlockAsset and
  // OnNavMeshAsset). Clears bIsNavmeshReady.
  static void LoadBlockRes(const std::string& aMapId);
  // The asset callbacks (asset nullptr when absent).
  static void OnMapList(const std::string& assetName, const std::shared_ptr<engine::Object>& asset);
  static void OnBlockAsset(const std::string& assetName, const std::shared_ptr<engine::Object>& asset);
  static void OnNavMeshAsset(const std::string& assetName, const std::shared_ptr<engine::Object>& asset);

  // ---- block grid: one byte per cell, row-major; 1 is blocked.
  static std::vector<uint8_t>& m_BlockAy();
  static bool IsBlock(int32_t x, int32_t y);
  static void SetBlock(int32_t index, uint8_t value);
  // The block file of the current map arrived (its bytes replace the grid);
  // builds the navigation data unless it comes from a file.
  static void SetBlockRes(const std::string& assetName, const std::vector<uint8_t>& bytes);
  // Moves a blocked target to a walkable cell (see the source for the probes).
  static bool CheckMoveTarget(glm::vec3& agoal, sMapPos& aGol);
  static bool CheckMoveTarget(glm::vec3& agoal, sMapPos& aGol, int32_t& offset);

  // ---- navigation data
  static inline bool bGetNavmeshFromFile = true;
  static inline bool bAllowLoadNavmeshFailAutoBuild = true;
  static inline bool bIsNavmeshReady = false;
  static engine::NavMeshBuildSettings& nmbs();
  // Sets the build settings the map uses (done once before the first frame).
  static void SetBuildSettings();
  // Whether the current map's navigation data comes from a prebuilt file.
  static bool Test_LoadNavmeshFromFile(const std::string& mapId);
  // The name of the current map's prebuilt navigation asset.
  static std::string NavMeshAssetName(const std::string& mapId);
  // A prebuilt navigation asset arrived (nullptr: absent). Invalid data is
  // the "Navmesh Error, MapId: " path, never handed to the navigation mesh.
  static void SetNavMesh(const std::string& assetName, const std::vector<uint8_t>* bytes);
  static void BuildNavMesh();
  static engine::NavMeshBuildSource MakeNavMeshBuildSource(const glm::vec3& position, const glm::vec3& size);
  // The navigation data built for the current grid, as a prebuilt asset
  // would hold it (for the content tool).
  static std::shared_ptr<engine::NavMeshData> BuildNavMeshData();
  static engine::NavMeshDataInstance navMeshInstance();

  // Back to a fresh process's state (the tests' reset).
  static void ResetClassStateForTests();

  void Start() override;
};

}  // namespace orv
