// SPDX-License-Identifier: MIT
// MapManager as scripts see it, as far as it is built: the class-wide values,
// the conversions, the block test, the blocked-target search and the
// navigation build; the records sMapData and sMapPos.
//
// CheckMoveTarget(agoal[, offset]) answers ok, the (possibly moved) goal, the
// cell and the offset: the by-reference arguments come back as results.
#include <memory>
#include <tuple>

#include "client/map/MapManager.h"
#include "luabind/Class.h"

namespace {
struct MoveTarget {
  bool ok;
  glm::vec3 goal;
  orv::sMapPos cell;
  int32_t offset;
};
}  // namespace

namespace orv::lua {
template <>
struct Stack<MoveTarget> {
  static void Check(lua_State*, int) {}
  static MoveTarget Get(lua_State*, int) { return {}; }
  static bool Is(lua_State*, int) { return false; }
  static int Push(lua_State* L, const MoveTarget& t) {
    lua_pushboolean(L, t.ok);
    PushVector3(L, t.goal);
    Stack<std::shared_ptr<sMapPos>>::Push(L, std::make_shared<sMapPos>(t.cell));
    lua_pushnumber(L, t.offset);
    return 4;
  }
  static const char* Name() { return "boolean"; }
};
}  // namespace orv::lua

ORV_LUA_BINDING(MapManager) {
  using namespace orv;
  using P = std::shared_ptr<sMapPos>;
  lua::Class<sMapPos>("sMapPos")
      .Doc("A block cell (or, from WorldToMap, a map pixel).")
      .Constructor<>()
      .Doc("Cell (0, 0).")
      .Property("x", &sMapPos::x)
      .Doc("Column (or pixel x).")
      .Property("y", &sMapPos::y)
      .Doc("Row (or pixel y).");
  lua::Class<sMapData>("sMapData")
      .Doc("One entry of the map list.")
      .Constructor<>()
      .Doc("An empty entry.")
      .Property("MapId", &sMapData::MapId)
      .Doc("The map id (the list's key).")
      .Property("Width", &sMapData::Width)
      .Doc("Width in map pixels.")
      .Property("Height", &sMapData::Height)
      .Doc("Height in map pixels.")
      .Property("Block_W", &sMapData::Block_W)
      .Doc("Block grid columns.")
      .Property("Block_H", &sMapData::Block_H)
      .Doc("Block grid rows.");

  lua::Class<MapManager>("MapManager")
      .Doc("The current map: map list, block grid, navigation data and the coordinate conversions.")
      .Base<engine::Component>()
      .Constant("ROOMBASENUM", MapManager::ROOMBASENUM)
      .Doc("First map id of a room map.")
      .Constant("ROOMBASENUM_Max", MapManager::ROOMBASENUM_Max)
      .Doc("Last map id of a room map.")
      .Constant("CheckMoveTargetSampleCount", MapManager::CheckMoveTargetSampleCount)
      .Doc("Probes of the blocked-target search.")
      .StaticVariable("cMapEleAssetName", &MapManager::cMapEleAssetName)
      .Doc("Name pattern of a map's own bundle.")
      .StaticVariable("cRes_Map_Data", &MapManager::cRes_Map_Data)
      .Doc("Bundle of the map list and block files.")
      .StaticVariable("cRes_LockName_always", &MapManager::cRes_LockName_always)
      .Doc("Lock name of the map list, block and navigation files.")
      .StaticVariable("cRes_LockName", &MapManager::cRes_LockName)
      .Doc("Prefix of the per-map lock name.")
      .StaticVariable("cView_Pice_Size", &MapManager::cView_Pice_Size)
      .Doc("Margin of the draw rectangle and wallpaper piece size, map pixels.")
      .StaticVariable("cMapRatio", &MapManager::cMapRatio)
      .Doc("World units per map pixel.")
      .StaticVariable("cMapRatioRevert", &MapManager::cMapRatioRevert)
      .Doc("Map pixels per world unit.")
      .StaticVariable("cFlt_MaP_Base_Z", &MapManager::cFlt_MaP_Base_Z)
      .Doc("Depth of the wallpaper and depth scale.")
      .StaticVariable("cFlt_MaP_Ele_Z", &MapManager::cFlt_MaP_Ele_Z)
      .Doc("Element depth (not used by the client).")
      .StaticVariable("cDble_Interval_Time", &MapManager::cDble_Interval_Time)
      .Doc("Role display period, ms.")
      .StaticVariable("cDble_Role_Move_Time", &MapManager::cDble_Role_Move_Time)
      .Doc("Role movement period, ms.")
      .StaticVariable("cDble_Ele_Time", &MapManager::cDble_Ele_Time)
      .Doc("Element and door animation period, ms.")
      .StaticVariable("cCheck_Over_Time", &MapManager::cCheck_Over_Time)
      .Doc("Load-completion check period, ms.")
      .StaticVariable("cFlt_Block_Size", &MapManager::cFlt_Block_Size)
      .Doc("Block cell side in world units.")
      .StaticVariable("MapID", &MapManager::MapID)
      .Doc("The current map id.")
      .StaticProperty("NowMap", +[] { return std::make_shared<sMapData>(MapManager::m_nowMap); })
      .Doc("The current map list entry (a copy).")
      .Static("WorldToMapGrid", +[](const glm::vec3& p) { return P(new sMapPos(MapManager::WorldToMapGrid(p))); })
      .Doc("The cell of a world point (rows of the map come out <= 0).", {"aPos"})
      .Static("WorldToMapGridAbs", +[](const glm::vec3& p) { return P(new sMapPos(MapManager::WorldToMapGridAbs(p))); })
      .Doc("The block cell of a world point on the map.", {"aPos"})
      .Static("MapGridToWorld", &MapManager::MapGridToWorld)
      .Doc("The world centre of a cell.", {"x", "y"})
      .Static("MapToWorld", +[](double x, double y) {
        return MapManager::MapToWorld(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
      })
      .Doc("A map pixel as a world point.", {"x", "y"})
      .Static("WorldToMap", +[](const glm::vec3& p) { return P(new sMapPos(MapManager::WorldToMap(p))); })
      .Doc("The map pixel of a world point.", {"aPos"})
      .Static("IsBlock", &MapManager::IsBlock)
      .Doc("Whether a cell is blocked (outside the map is).", {"x", "y"})
      .Static("SetBlock", +[](int32_t index, int32_t value) { MapManager::SetBlock(index, static_cast<uint8_t>(value)); })
      .Doc("Writes one byte of the block grid (the navigation data is not rebuilt).", {"index", "value"})
      .Static("BuildNavMesh", &MapManager::BuildNavMesh)
      .Doc("Builds the navigation data from the block grid.")
      .Static("CheckMoveTarget",
              +[](const glm::vec3& goal) {
                MoveTarget t{false, goal, {}, 0};
                t.ok = MapManager::CheckMoveTarget(t.goal, t.cell, t.offset);
                return t;
              })
      .Doc("Moves a blocked target to a walkable cell: ok, the goal, its cell and the probe offset.", {"agoal"})
      .Static("CheckMoveTarget",
              +[](const glm::vec3& goal, int32_t offset) {
                MoveTarget t{false, goal, {}, offset};
                t.ok = MapManager::CheckMoveTarget(t.goal, t.cell, t.offset);
                return t;
              })
      .Doc("", {"agoal", "offset"})
      // The forms with the cell argument fill that object too.
      .Static("CheckMoveTarget",
              +[](const glm::vec3& goal, P cell) {
                MoveTarget t{false, goal, {}, 0};
                t.ok = MapManager::CheckMoveTarget(t.goal, t.cell, t.offset);
                if (cell) *cell = t.cell;
                return t;
              })
      .Doc("", {"agoal", "aGol"})
      .Static("CheckMoveTarget", +[](const glm::vec3& goal, P cell, int32_t offset) {
        MoveTarget t{false, goal, {}, offset};
        t.ok = MapManager::CheckMoveTarget(t.goal, t.cell, t.offset);
        if (cell) *cell = t.cell;
        return t;
      })
      .Doc("", {"agoal", "aGol", "offset"});
}
