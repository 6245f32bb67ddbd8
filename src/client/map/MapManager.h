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
// The component (one, `instance`, kept across scene changes) owns the rest:
// the map camera with its clamp and the draw and show rectangles, the map
// load (block file, navigation, wallpaper, elements, doors) with its
// completion check, click to move with the target marker, the routing of
// pointer events to the room hooks and the scripts, and the periodic work
// (30 ms walking and camera follow, 80 ms role redraw, 150 ms element and
// door animation, 100 ms load check) on wall-clock deadlines from the engine
// clock. It reaches the roles through MapRoleLink (MapManager_Load.cpp,
// MapManager_View.cpp, MapManager_Input.cpp hold those concerns).
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/map/MapRecords.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "luabind/Callback.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder.h"

namespace orv::engine {
class Object;
class Camera;
}  // namespace orv::engine

namespace orv {

class MapWallPaper;
class Map_Element;
class Map_Event_Door;
class RoomManager;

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
  // A prebuilt navigation asset arrived (nullopt: absent). Invalid data is
  // the "Navmesh Error, MapId: " path, never handed to the navigation mesh.
  static void SetNavMesh(const std::string& assetName, std::optional<std::span<const uint8_t>> bytes);
  static void BuildNavMesh();
  static engine::NavMeshBuildSource MakeNavMeshBuildSource(const glm::vec3& position, const glm::vec3& size);
  // The navigation data built for the current grid, as a prebuilt asset
  // would hold it (for the content tool).
  static std::shared_ptr<engine::NavMeshData> BuildNavMeshData();
  static engine::NavMeshDataInstance navMeshInstance();

  // Back to a fresh process's state (the tests' reset).
  static void ResetClassStateForTests();

  // ================================================================ the component

  using TimePoint = std::chrono::system_clock::time_point;

  // The manager, made (with its scene object, kept across scene changes) on
  // first use.
  static MapManager* instance();
  static bool HasInstance();
  static inline bool initialized = false;
  static inline bool initializzing = false;
  // InitializeObj on instance.
  static void Initialize();
  // Makes the wallpaper, elements, doors, room hooks and takes role 0; asks
  // for the map list and the marker.
  void InitializeObj();
  // Clears the start-up flags and drops the sub-components (the manager stays).
  static void PrepareReload();

  // ---- loading
  static void LuaLoadMap(const std::string& aMapId, int32_t aDoorMapId, lua::Callback aCallback, bool bLoadFirst);
  void LoadMap(const std::string& aMapId, int32_t aDoorMapId, bool bLoadFirst);
  // The wallpaper of the current load is ready.
  void LoadMapCallBack();
  // True when no load is pending (runs the completion check every 100 ms).
  bool CheckLoadOver();
  // The periodic work; bForce runs every part now.
  void MapManager_Update(bool bForce);
  bool bLoadMap = false;
  bool bLoadWallPaper = false;
  lua::Callback m_LoadMapCallback;

  // ---- camera and rectangles
  void ReSetCameraOrthographicSize();
  void ResetDrawPort();
  void CaluDrawPort();
  // Follows and clamps: false when aPos is the position computed last time
  // (and bForce is false).
  bool CaluCarmaraPos(const glm::vec3& aPos, bool bForce);
  void UpdateView();
  void SetCameraPosition(const glm::vec3& position);
  bool SetCameraFocusRole(engine::Component* aRole);
  engine::Camera* MainCamera();
  float m_View_Width = 0, m_View_Height = 0;            // [Unit: world]
  float m_Half_View_Width = 0, m_Half_View_Height = 0;  // crosswise: half height, half width
  float m_Camera_Width = 0, m_Camera_Height = 0;        // half extents [Unit: world]
  int32_t m_half_View_Pix_H = 0, m_half_View_Pix_W = 0;
  float m_Draw_Left = 0, m_Draw_Right = 0, m_Draw_Top = 0, m_Draw_Bottom = 0;  // [Unit: map pixels]
  float m_Show_Left = 0, m_Show_Right = 0, m_Show_Top = 0, m_Show_Bottom = 0;  // [Unit: world]
  glm::vec3 m_OldMainCaPos{0};
  engine::Handle<engine::Camera> m_MainCamera;
  engine::Handle<engine::Component> m_Role_3d_base;
  engine::Handle<engine::Component> m_CameraFocusRole;

  // ---- click to move, the marker, pointer routing
  bool RoleMoveTo(glm::vec3& aGol);
  static bool RoleMoveToByIdx(int32_t idx, glm::vec3& aGol);
  static void DoMouseClick();
  bool OnMouseClick();
  void ShowTargetPostionFlag(const glm::vec3& aGol);
  void CloseTargetPostionFlag();
  bool TargetPositionFlagActive() const;
  static void SetMouseDown(lua::Callback f);
  static void SetMouseUp(lua::Callback f);
  static void SetMouseDrag(lua::Callback f);
  void DoMouseDown();
  void DoMouseUp();
  void DoMouseDrag();
  static void SetRolePos(int32_t aMapId, uint16_t x, uint16_t y);
  glm::vec3 GetFindPathGoal() const;
  bool IsTooNear(const glm::vec3& aPos);
  void SetEventDoorActive(bool active);
  void ReSetElement(int32_t Index, int32_t FrameCount, int32_t Lv, int32_t ShiftX, int32_t ShiftY, int32_t Flag);
  glm::vec3 GetElementPos(int32_t Index) const;
  // "map_lock_" + MapID, or empty without a current map.
  static std::string GetMapLoackName();
  // The marker's asset arrived (instantiated, parented, hidden).
  void LoadTargetPositionFlag(const std::shared_ptr<engine::Object>& asset);
  engine::Handle<engine::GameObject> TargetPositionFlag;
  lua::Callback aMouseDown, aMouseUp, aMouseDrag;
  bool m_IsMouseDown = false;

  // ---- sub-components
  engine::Handle<MapWallPaper> m_WallPaper;
  engine::Handle<Map_Element> m_MapElement;
  engine::Handle<Map_Event_Door> m_MapEventDoor;
  engine::Handle<RoomManager> RoomManagerInstance;

  // ---- timers, debug
  TimePoint m_NextTime = TimePoint::min();
  TimePoint m_Role_Move_Time = TimePoint::min();
  TimePoint m_Ele_Time = TimePoint::min();
  TimePoint m_CheckOver_Time = TimePoint::min();
  bool m_bShow_Block = false;
  bool m_bShow_SetScene = false;
  static TimePoint Now();
  // The debug drawing of the block grid (m_bShow_Block): green cell lines,
  // a red cross over every blocked cell; made once per map, dropped when the
  // switch goes off.
  void ShowBlockLine();
  engine::Handle<engine::GameObject> m_BlockLines;
  std::string m_BlockLinesMap;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnApplicationFocus(bool focused) override;
  void OnDestroy() override;
};

}  // namespace orv
