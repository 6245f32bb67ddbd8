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
      .Constructor<>()
      .Property("x", &sMapPos::x)
      .Property("y", &sMapPos::y);
  lua::Class<sMapData>("sMapData")
      .Constructor<>()
      .Property("MapId", &sMapData::MapId)
      .Property("Width", &sMapData::Width)
      .Property("Height", &sMapData::Height)
      .Property("Block_W", &sMapData::Block_W)
      .Property("Block_H", &sMapData::Block_H);

  lua::Class<MapManager>("MapManager")
      .Base<engine::Component>()
      .Constant("ROOMBASENUM", MapManager::ROOMBASENUM)
      .Constant("ROOMBASENUM_Max", MapManager::ROOMBASENUM_Max)
      .Constant("CheckMoveTargetSampleCount", MapManager::CheckMoveTargetSampleCount)
      .StaticVariable("cMapEleAssetName", &MapManager::cMapEleAssetName)
      .StaticVariable("cRes_Map_Data", &MapManager::cRes_Map_Data)
      .StaticVariable("cRes_LockName_always", &MapManager::cRes_LockName_always)
      .StaticVariable("cRes_LockName", &MapManager::cRes_LockName)
      .StaticVariable("cView_Pice_Size", &MapManager::cView_Pice_Size)
      .StaticVariable("cMapRatio", &MapManager::cMapRatio)
      .StaticVariable("cMapRatioRevert", &MapManager::cMapRatioRevert)
      .StaticVariable("cFlt_MaP_Base_Z", &MapManager::cFlt_MaP_Base_Z)
      .StaticVariable("cFlt_MaP_Ele_Z", &MapManager::cFlt_MaP_Ele_Z)
      .StaticVariable("cDble_Interval_Time", &MapManager::cDble_Interval_Time)
      .StaticVariable("cDble_Role_Move_Time", &MapManager::cDble_Role_Move_Time)
      .StaticVariable("cDble_Ele_Time", &MapManager::cDble_Ele_Time)
      .StaticVariable("cCheck_Over_Time", &MapManager::cCheck_Over_Time)
      .StaticVariable("cFlt_Block_Size", &MapManager::cFlt_Block_Size)
      .StaticVariable("MapID", &MapManager::MapID)
      .StaticProperty("NowMap", +[] { return std::make_shared<sMapData>(MapManager::m_nowMap); })
      .Static("WorldToMapGrid", +[](const glm::vec3& p) { return P(new sMapPos(MapManager::WorldToMapGrid(p))); })
      .Static("WorldToMapGridAbs", +[](const glm::vec3& p) { return P(new sMapPos(MapManager::WorldToMapGridAbs(p))); })
      .Static("MapGridToWorld", &MapManager::MapGridToWorld)
      .Static("MapToWorld", +[](double x, double y) {
        return MapManager::MapToWorld(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
      })
      .Static("WorldToMap", +[](const glm::vec3& p) { return P(new sMapPos(MapManager::WorldToMap(p))); })
      .Static("IsBlock", &MapManager::IsBlock)
      .Static("SetBlock", +[](int32_t index, int32_t value) { MapManager::SetBlock(index, static_cast<uint8_t>(value)); })
      .Static("BuildNavMesh", &MapManager::BuildNavMesh)
      .Static("CheckMoveTarget",
              +[](const glm::vec3& goal) {
                MoveTarget t{false, goal, {}, 0};
                t.ok = MapManager::CheckMoveTarget(t.goal, t.cell, t.offset);
                return t;
              })
      .Static("CheckMoveTarget",
              +[](const glm::vec3& goal, int32_t offset) {
                MoveTarget t{false, goal, {}, offset};
                t.ok = MapManager::CheckMoveTarget(t.goal, t.cell, t.offset);
                return t;
              })
      // The forms with the cell argument fill that object too.
      .Static("CheckMoveTarget",
              +[](const glm::vec3& goal, P cell) {
                MoveTarget t{false, goal, {}, 0};
                t.ok = MapManager::CheckMoveTarget(t.goal, t.cell, t.offset);
                if (cell) *cell = t.cell;
                return t;
              })
      .Static("CheckMoveTarget", +[](const glm::vec3& goal, P cell, int32_t offset) {
        MoveTarget t{false, goal, {}, offset};
        t.ok = MapManager::CheckMoveTarget(t.goal, t.cell, t.offset);
        if (cell) *cell = t.cell;
        return t;
      });
}
