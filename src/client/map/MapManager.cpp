// SPDX-License-Identifier: MIT
#include "client/map/MapManager.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "client/map/MapRoleLink.h"
#include "client/map/Map_Element.h"
#include "client/packing/RMSGlobal.h"
#include "client/resources/OrvResource.h"
#include "engine/assets/NavMeshAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"

namespace orv {

namespace {

using engine::Log;

// Keeps the current map as class-wide state: the map list, the selected map, its block grid and
// the one navigation mesh placed in the world. The usual path is RequestMapList, SelectMap, then
// LoadBlockRes, whose callbacks store the grid and install the navigation data. That data comes
// from a prebuilt file or is built from the grid, which also serves as the fallback when the file
// fails. Grid tests and building both take their dimensions from m_nowMap, so the map has to be
// selected before its grid is used.
engine::NavMeshDataInstance g_navInstance;
// Kept between builds so that its memory is reused; BuildNavMeshData clears it before filling it.
std::vector<engine::NavMeshBuildSource> g_sources;

// Leaves overrideTileSize at its default, by which BuildNavMeshData tells that SetBuildSettings
// has not run yet.
engine::NavMeshBuildSettings ZeroSettings() {
  engine::NavMeshBuildSettings s;
  s.agentHeight = s.agentSlope = 0;
  s.tileSize = 0;
  return s;
}

// floor to int32, as the conversions round
int32_t FloorToInt(float v) { return static_cast<int32_t>(std::floor(v)); }

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Accepts one whole decimal number with blanks around it: " 2048 " is read, "12a" and an empty
// field throw. errno is cleared first because strtoll sets it on overflow but does not reset it on
// success.
int32_t ParseInt(const std::string& field, const std::string& line) {
  const std::string t = Trim(field);
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (t.empty() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    throw std::runtime_error("LoadAllMapData: not a number \"" + t + "\" in line \"" + line + "\"");
  return static_cast<int32_t>(v);
}

// Replaces the first {0}: "Map_Block_{0}" with 1001 gives "Map_Block_1001". A pattern without the
// mark comes back unchanged.
std::string Fill(const std::string& pattern, const std::string& value) {
  std::string s = pattern;
  const size_t at = s.find("{0}");
  if (at != std::string::npos) s.replace(at, 3, value);
  return s;
}

}  // namespace

// ---------------------------------------------------------------- conversions

sMapPos MapManager::WorldToMapGrid(const glm::vec3& p) {
  // Floors to whole map pixels, then divides with truncation towards zero. World x = 0.5 is pixel
  // 50 and column 3; y = -0.25 is pixel -25 and row -1.
  const float revert = static_cast<float>(cMapRatioRevert);
  return {FloorToInt(p.x * revert) / cInt_Block_Width, FloorToInt(p.y * revert) / cInt_Block_Width};
}

sMapPos MapManager::WorldToMapGridAbs(const glm::vec3& p) {
  // The map lies at y <= 0, so its rows come out negative; the absolute value turns row -1 into
  // the grid's row 1.
  const sMapPos g = WorldToMapGrid(p);
  return {std::abs(g.x), std::abs(g.y)};
}

glm::vec3 MapManager::MapGridToWorld(int32_t x, int32_t y) {
  // The half cell makes the result the cell's centre: cell (2, 3) lies at (0.4, -0.56).
  const float half = cFlt_Block_Size * 0.5f;
  return {static_cast<float>(x) * cFlt_Block_Size + half, static_cast<float>(-y) * cFlt_Block_Size - half, 0.0f};
}

glm::vec3 MapManager::MapToWorld(uint16_t x, uint16_t y) {
  // Gives the pixel's position without a centre offset: pixel (150, 200) lies at (1.5, -2.0). y is
  // made signed before it is negated.
  return {static_cast<float>(x) * cMapRatio, static_cast<float>(-static_cast<int32_t>(y)) * cMapRatio, 0.0f};
}

sMapPos MapManager::WorldToMap(const glm::vec3& p) { return {FloorToInt(p.x / cMapRatio), FloorToInt(-p.y / cMapRatio)}; }

// ---------------------------------------------------------------- map list

void MapManager::LoadAllMapData(const std::string& text) {
  // Trimming drops the final line break, which would otherwise leave an empty last line and fail
  // the field check. A text that is empty altogether still counts as one empty line and throws.
  const std::string all = Trim(text);
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(start, end - start);
    start = end + 1;
    std::vector<std::string> f;
    size_t a = 0;
    for (;;) {
      const size_t c = line.find(',', a);
      f.push_back(line.substr(a, c == std::string::npos ? std::string::npos : c - a));
      if (c == std::string::npos) break;
      a = c + 1;
    }
    // Fields after the fifth are ignored.
    if (f.size() < 5) throw std::runtime_error("LoadAllMapData: fewer than five fields in line \"" + line + "\"");
    sMapData d;
    d.MapId = f[0];
    d.Width = ParseInt(f[1], line);
    d.Height = ParseInt(f[2], line);
    d.Block_W = ParseInt(f[3], line);
    d.Block_H = ParseInt(f[4], line);
    // emplace does not overwrite, so an id that is already present keeps its entry, also when the
    // list is loaded a second time.
    m_MapData.emplace(d.MapId, d);
    if (end == all.size()) break;
  }
}

bool MapManager::SelectMap(const std::string& mapId) {
  auto it = m_MapData.find(mapId);
  // For an unknown id the previous map stays current, so callers must look at the result.
  if (it == m_MapData.end()) {
    Log::Error("ReadElementData m_MapData Error, MapId: " + mapId);
    return false;
  }
  m_nowMap = it->second;
  MapID = it->second.MapId;
  return true;
}

// ---------------------------------------------------------------- loading

namespace {
// Fits a plain two-argument function to the loader's callback type by dropping the script
// arguments.
OrvResourceLoadCallback Callback(void (*f)(const std::string&, const std::shared_ptr<engine::Object>&)) {
  return [f](const std::string& name, const std::shared_ptr<engine::Object>& asset, const lua::Args&) { f(name, asset); };
}
}  // namespace

void MapManager::RequestMapList() {
  OrvResource::LoadResByAB(cRes_Map_Info, cRes_LockName_always, RMSGlobal::GetMapABDir(cRes_Map_Data),
                           Callback(&MapManager::OnMapList));
}

void MapManager::LoadBlockRes(const std::string& aMapId) {
  const std::string name = Fill(cRes_Map_BlockFile, aMapId);
  // Cleared before the requests, because their callbacks may set it again.
  bIsNavmeshReady = false;
  OrvResource::LoadResByAB(name, cRes_LockName_always, RMSGlobal::GetMapABDir(cRes_Map_Data),
                           Callback(&MapManager::OnBlockAsset));
  // The current MapID decides here, not the argument, so SelectMap must have run for this map
  // first.
  if (Test_LoadNavmeshFromFile(MapID))
    OrvResource::LoadResByAB(name + navMeshAssetSuffix, cRes_LockName_always, RMSGlobal::GetMapABDir(cRes_NavMeshAb),
                             Callback(&MapManager::OnNavMeshAsset));
}

void MapManager::OnMapList(const std::string&, const std::shared_ptr<engine::Object>& asset) {
  if (!asset) {
    Log::Error("LoadAllMapData asset is null !");
    return;
  }
  auto* text = dynamic_cast<engine::TextAsset*>(asset.get());
  if (!text) {
    Log::Error("LoadAllMapData text Error !! file:" + cRes_Map_Data);
    return;
  }
  LoadAllMapData(text->text());
}

void MapManager::OnBlockAsset(const std::string& assetName, const std::shared_ptr<engine::Object>& asset) {
  if (!asset) {
    Log::Error("SetBlockRes asset is null !");
    return;
  }
  auto* text = dynamic_cast<engine::TextAsset*>(asset.get());
  if (!text) {
    Log::Error("SetBlockRes Error, MapId: " + assetName);
    return;
  }
  // The bytes are copied before the asset is unloaded, so the grid does not depend on the asset's
  // memory.
  const std::vector<uint8_t> bytes(text->bytes().begin(), text->bytes().end());
  OrvResource::Unload(assetName);
  SetBlockRes(assetName, bytes);
}

void MapManager::OnNavMeshAsset(const std::string& assetName, const std::shared_ptr<engine::Object>& asset) {
  // An absent asset is passed as nullopt and one of the wrong type as an empty span, so SetNavMesh
  // logs them differently.
  if (!asset) return SetNavMesh(assetName, std::nullopt);
  auto* nav = dynamic_cast<engine::NavMeshAsset*>(asset.get());
  // Not navigation data: no bytes, which fail the check (the "Navmesh Error" path).
  SetNavMesh(assetName, nav ? nav->bytes().span() : std::span<const uint8_t>());
}

// ---------------------------------------------------------------- block grid

std::vector<uint8_t>& MapManager::m_BlockAy() {
  // Starts with 76800 walkable cells; SetBlockRes later replaces contents and size with those of
  // the file.
  static std::vector<uint8_t> bytes(76800, 0);
  return bytes;
}

bool MapManager::IsBlock(int32_t x, int32_t y) {
  // Outside the map counts as blocked, whereas a cell inside it that the stored bytes do not reach
  // is walkable. Of the byte values, 1 alone blocks. With 63 columns, cell (2, 3) is byte 191.
  if (x < 0 || y < 0 || x >= m_nowMap.Block_W || y >= m_nowMap.Block_H) return true;
  const int64_t index = int64_t{x} + int64_t{y} * m_nowMap.Block_W;
  const auto& bytes = m_BlockAy();
  return index < static_cast<int64_t>(bytes.size()) && bytes[static_cast<size_t>(index)] == 1;
}

void MapManager::SetBlock(int32_t index, uint8_t value) {
  auto& bytes = m_BlockAy();
  // An index outside the grid is ignored. The navigation mesh is not rebuilt, so a change here
  // affects IsBlock but not an existing mesh.
  if (index >= 0 && static_cast<size_t>(index) < bytes.size()) bytes[static_cast<size_t>(index)] = value;
}

void MapManager::SetBlockRes(const std::string& assetName, const std::vector<uint8_t>& bytes) {
  (void)assetName;
  m_BlockAy() = bytes;
  // The grid must be stored first, as the build reads it. With a prebuilt file the mesh arrives
  // through OnNavMeshAsset instead.
  if (!Test_LoadNavmeshFromFile(MapID)) BuildNavMesh();
}

bool MapManager::CheckMoveTarget(glm::vec3& agoal, sMapPos& aGol) {
  int32_t offset = 0;
  return CheckMoveTarget(agoal, aGol, offset);
}

bool MapManager::CheckMoveTarget(glm::vec3& agoal, sMapPos& aGol, int32_t& offset) {
  const sMapPos b = WorldToMapGridAbs(agoal);
  aGol = b;
  // An offset of 0 starts with the target itself. A positive one skips this test and resumes the
  // search at that probe, even if the target is walkable.
  if (!IsBlock(b.x, b.y) && offset <= 0) return true;
  // Probe k at distance k, turning right, down, left, up.
  while (offset < CheckMoveTargetSampleCount) {
    // The distance grows with each turn: from (10, 10) the probes are (10, 10), (10, 11), (8, 10),
    // (10, 7), (14, 10) and so on up to distance 19. Walkable cells between them are not tried.
    const int32_t k = offset;
    sMapPos step{0, 0};
    switch (k % 4) {
      case 0: step = {k, 0}; break;
      case 1: step = {0, k}; break;
      case 2: step = {-k, 0}; break;
      default: step = {0, -k}; break;
    }
    const sMapPos probe{b.x + step.x, b.y + step.y};
    if (!IsBlock(probe.x, probe.y)) {
      // On success offset stays at the probe that was found, so a caller wanting the next
      // candidate must pass one more. agoal is moved to the cell's centre here and nowhere else.
      aGol = {aGol.x + step.x, aGol.y + step.y};
      agoal = MapGridToWorld(probe.x, probe.y);
      return true;
    }
    offset = k + 1;
  }
  // After a failed search aGol holds the blocked cell, agoal is unchanged and offset is at least
  // the sample count.
  return false;
}

// ---------------------------------------------------------------- navigation

engine::NavMeshBuildSettings& MapManager::nmbs() {
  // All zero until SetBuildSettings, as the component starts them.
  static engine::NavMeshBuildSettings settings = ZeroSettings();
  return settings;
}

void MapManager::SetBuildSettings() {
  g_sources.reserve(76800);
  engine::NavMeshBuildSettings& s = nmbs();
  // Also serves as the mark that these settings were made; BuildNavMeshData tests it.
  s.overrideTileSize = true;
  s.tileSize = 512;
  s.minRegionArea = cFlt_Block_Size;
  // The remaining values make the 1.5-cell boxes join walkable neighbours
  // and keep every blocked cell out of the mesh (docs/nav.md): three voxels
  // per cell, eroded by two voxels (the boxes' overhang and one more, so
  // that no corner of the mesh lies in a blocked cell).
  s.overrideVoxelSize = true;
  // With 0.16 units per cell a voxel is about 0.053 and the radius about 0.107. A box reaches 0.04
  // past its cell on each side, less than one voxel.
  s.voxelSize = cFlt_Block_Size / 3;
  s.agentRadius = s.voxelSize * 2;
  s.agentHeight = 1.0f;
  s.agentSlope = 45.0f;
}

bool MapManager::Test_LoadNavmeshFromFile(const std::string& mapId) {
  // The map with id ROOMBASENUM is built from its grid whatever the switch says.
  return mapId != std::to_string(ROOMBASENUM) && bGetNavmeshFromFile;
}

std::string MapManager::NavMeshAssetName(const std::string& mapId) {
  return Fill(cRes_Map_BlockFile, mapId) + navMeshAssetSuffix;
}

engine::NavMeshDataInstance MapManager::navMeshInstance() { return g_navInstance; }

namespace {
void RemoveCurrent() {
  // The handle is cleared after the removal, so a second call does nothing.
  if (g_navInstance.valid()) engine::NavMesh::RemoveNavMeshData(g_navInstance);
  g_navInstance = {};
}
glm::quat MapRotation() { return glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)); }
}  // namespace

void MapManager::SetNavMesh(const std::string& assetName, std::optional<std::span<const uint8_t>> bytes) {
  // The old mesh goes first, even if the new data turns out to be unusable, so it cannot outlive
  // its map.
  RemoveCurrent();
  std::shared_ptr<engine::NavMeshData> data;
  if (!bytes) {
    Log::Error("Navmesh asset is null !");
  } else {
    std::string why;
    data = engine::NavMeshData::FromBytes(bytes->data(), bytes->size(), &why);
    if (!data) {
      Log::Error("Navmesh Error, MapId: " + assetName);
      Log::Warning("navigation data refused: " + why);
    }
  }
  if (data) {
    g_navInstance = engine::NavMesh::AddNavMeshData(data, glm::vec3(0), MapRotation());
    if (g_navInstance.valid()) {
      bIsNavmeshReady = true;
      // Leaves before the fallback; an absent asset, refused bytes and a failed placement all
      // reach it.
      return;
    }
    Log::Error("Navmesh Error, MapId: " + assetName);
  }
  // Builds from whatever grid is stored at this moment. With the switch off there is no mesh, and
  // bIsNavmeshReady is left as it was.
  if (bAllowLoadNavmeshFailAutoBuild) BuildNavMesh();
}

engine::NavMeshBuildSource MapManager::MakeNavMeshBuildSource(const glm::vec3& position, const glm::vec3& size) {
  // The height axis of build space is y, so the map's y goes into z and the boxes lie flat at
  // height 0.
  return engine::NavMeshBuilder::Box(glm::vec3(position.x, 0, position.y), size);
}

std::shared_ptr<engine::NavMeshData> MapManager::BuildNavMeshData() {
  // Before the component's first frame the settings are still all zero
  // (nothing would be walkable): a build asked for that early uses the map's.
  if (!nmbs().overrideTileSize) SetBuildSettings();
  g_sources.clear();
  const auto& bytes = m_BlockAy();
  const float cell = cFlt_Block_Size;
  const glm::vec3 size(cell * 1.5f, 0, cell * 1.5f);
  for (int32_t i = 0; i < m_nowMap.Block_H; ++i) {
    for (int32_t j = 0; j < m_nowMap.Block_W; ++j) {
      const int64_t index = int64_t{j} + int64_t{i} * m_nowMap.Block_W;
      // A cell past the stored bytes is walkable, as IsBlock has it.
      if (index < static_cast<int64_t>(bytes.size()) && bytes[static_cast<size_t>(index)] == 1) continue;
      // Cell (2, 3) gives a box centred at build-space (0.4, 0, -0.56) and 0.24 wide. It spans x
      // from 0.28 to 0.52, overlapping the neighbours' boxes so that they join.
      g_sources.push_back(MakeNavMeshBuildSource(
          glm::vec3((static_cast<float>(j) + 0.5f) * cell, -(static_cast<float>(i) + 0.5f) * cell, 0), size));
    }
  }
  engine::NavMeshBounds bounds;
  bounds.size = glm::vec3(10000.0f);
  // Built unrotated; the turn into the map's plane is applied when the data is added to the world.
  // Prebuilt files therefore hold the same build-space data and take the same rotation.
  return engine::NavMeshBuilder::Build(nmbs(), g_sources, bounds, glm::vec3(0), glm::quat(1, 0, 0, 0));
}

void MapManager::BuildNavMesh() {
  RemoveCurrent();
  auto data = BuildNavMeshData();
  // Without data no mesh is left, as the old one is already gone, and the ready flag is not set.
  if (!data) return;
  g_navInstance = engine::NavMesh::AddNavMeshData(data, glm::vec3(0), MapRotation());
  if (g_navInstance.valid()) bIsNavmeshReady = true;
}



// The values repeat the initialisers in the header, so a changed default has to be changed in both
// places.
void MapManager::ResetClassStateForTests() {
  cMapEleAssetName = "map_{0}";
  cRes_Map_Info = "Map_Info";
  cRes_Map_Data = "map_data";
  cRes_Map_BlockFile = "Map_Block_{0}";
  cRes_LockName_always = "map_always";
  cRes_LockName = "map_lock_";
  cRes_NavMeshAb = "map_navmesh";
  navMeshAssetSuffix = "_NavmeshData.asset";
  cView_Pice_Size = 128;
  cMapRatio = 0.01f;
  cMapRatioRevert = 100;
  cFlt_MaP_Base_Z = 1.1f;
  cFlt_MaP_Ele_Z = 1.0f;
  cDble_Interval_Time = 80.0;
  cDble_Role_Move_Time = 30.0;
  cDble_Ele_Time = 150.0;
  cCheck_Over_Time = 100.0;
  cInt_Block_Width = 16;
  cFlt_Block_Size = 16 * 0.01f;
  m_MapData.clear();
  m_nowMap = {};
  MapID.clear();
  m_BlockAy().assign(76800, 0);
  bGetNavmeshFromFile = true;
  bAllowLoadNavmeshFailAutoBuild = true;
  bIsNavmeshReady = false;
  nmbs() = ZeroSettings();
  g_navInstance = {};
  g_sources.clear();
  initialized = false;
  initializzing = false;
  MapRoleLink::Reset();
  Map_Element::initialized = false;
}

}  // namespace orv
