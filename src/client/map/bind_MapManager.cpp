// SPDX-License-Identifier: MIT
// MapManager as scripts see it: the class-wide values, the conversions, the
// block test, the blocked-target search and the navigation build; through
// `instance` the camera, the rectangles, click to move, the marker, the
// pointer routing and what passes on to elements and doors; the records
// sMapData and sMapPos.
//
// Positions the client moves (RoleMoveTo, RoleMoveToByIdx) come back as a
// second result, as the by-reference argument would.
// CheckMoveTarget(agoal[, offset]) answers ok, the (possibly moved) goal, the
// cell and the offset: the by-reference arguments come back as results.
#include <memory>
#include <tuple>

#include "client/map/MapManager.h"
#include "client/map/Map_Event_Door.h"
#include "client/map/RoomManager.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/SpriteRenderer.h"
#include "luabind/Class.h"

namespace {
// Puts the map classes in front of the scripts: two result structs whose Stack specialisations
// spread one C++ return value over several Lua results, then one binding body for the records, the
// manager, the room hooks and the doors. Members whose signature suits a script are bound
// directly. Others go through captureless lambdas, turned into plain function pointers by the
// unary plus, which narrow numbers, wrap cells in shared pointers or copy by-reference arguments.
// A move call copies the script's goal, lets the manager change the copy and returns it in a
// struct that Push unpacks.
struct MoveResult {
  bool ok;
  // Goes in as the script's point and is handed on by reference, so after the call it holds
  // whatever point the manager settled on.
  glm::vec3 goal;
};
// Carries the results of CheckMoveTarget from the binding lambdas to Push. The lambdas fill it by
// position, so a change in the field order has to be made in their initialisers as well.
struct MoveTarget {
  bool ok;
  glm::vec3 goal;
  orv::sMapPos cell;
  // Both input and output: the forms without an offset argument start it at 0, the others at the
  // script's number.
  int32_t offset;
};
}  // namespace

namespace orv::lua {
// The bindings below only return this type, so Push does the work and the other members complete
// the interface. The specialisation has to stand before the binding body, because C++ requires it
// to be declared before the first use that would instantiate the general template.
template <>
struct Stack<MoveTarget> {
  static void Check(lua_State*, int) {}
  // Reads nothing from the stack: a binding that took a MoveTarget as a parameter would get an
  // empty one, not the script's values.
  static MoveTarget Get(lua_State*, int) { return {}; }
  static bool Is(lua_State*, int) { return false; }
  // The push order is the order in which a script receives the results: local ok, goal, cell,
  // offset = MapManager.CheckMoveTarget(p). Scripts pick them by position, so a new value belongs
  // at the end.
  static int Push(lua_State* L, const MoveTarget& t) {
    lua_pushboolean(L, t.ok);
    PushVector3(L, t.goal);
    // The cell is copied into an object of its own, because t is gone once the call returns while
    // the script may keep the cell.
    Stack<std::shared_ptr<sMapPos>>::Push(L, std::make_shared<sMapPos>(t.cell));
    lua_pushnumber(L, t.offset);
    // The number of values pushed above; it has to change together with them, or the results and
    // the count no longer agree.
    return 4;
  }
  // Names the first result only, the one a script gets when it takes a single value from the call.
  static const char* Name() { return "boolean"; }
};
// The same pattern with two results, for the walk calls, which have no cell or offset to report.
template <>
struct Stack<MoveResult> {
  static void Check(lua_State*, int) {}
  static MoveResult Get(lua_State*, int) { return {}; }
  static bool Is(lua_State*, int) { return false; }
  static int Push(lua_State* L, const MoveResult& t) {
    lua_pushboolean(L, t.ok);
    // Pushed whether or not the walk was accepted, so a script should test the first result before
    // it relies on the point.
    PushVector3(L, t.goal);
    return 2;
  }
  static const char* Name() { return "boolean"; }
};
}  // namespace orv::lua

// Each Doc text describes the registration just before it, so an entry and its Doc have to be
// moved together. P is the form in which cells cross the border: functions that return a cell by
// value wrap it in a new shared sMapPos, so the script owns its result and can change it without
// touching the map.
ORV_LUA_BINDING(MapManager) {
  using namespace orv;
  using P = std::shared_ptr<sMapPos>;
  // The record does not say which unit it holds. WorldToMapGrid, WorldToMapGridAbs and
  // CheckMoveTarget give cells, WorldToMap gives pixels, so a pixel result must not be passed to
  // IsBlock, which expects a cell.
  lua::Class<sMapPos>("sMapPos")
      .Doc("A block cell (or, from WorldToMap, a map pixel).")
      .Constructor<>()
      .Doc("Cell (0, 0).")
      .Property("x", &sMapPos::x)
      .Doc("Column (or pixel x).")
      .Property("y", &sMapPos::y)
      .Doc("Row (or pixel y).");
  // Width and Height count pixels while Block_W and Block_H count cells, so the two pairs cannot
  // be mixed in one calculation. An entry read through NowMap is copied at that moment: after
  // another map is loaded the script has to read NowMap again.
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

  // Static entries are called on the class and Method entries on the object that `instance` gives;
  // RoleMoveToByIdx is of the first kind, RoleMoveTo of the second. Constant is handed a value,
  // while StaticVariable is handed an address and so stays tied to the C++ variable. The four
  // CheckMoveTarget entries share one name and differ in the number and type of their arguments.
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
        // Script numbers arrive as doubles and the cast drops the fraction, so 120.9 becomes pixel
        // 120. The values have to lie within 0 to 65535, the range of uint16_t.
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
                // The script's vector is const here, so the search works on the copy in t; the
                // original stays as it was and the moved point is seen only in the results.
                MoveTarget t{false, goal, {}, 0};
                // All three arguments are handed over by reference, so t holds the whole answer
                // afterwards and can be returned as it is.
                t.ok = MapManager::CheckMoveTarget(t.goal, t.cell, t.offset);
                return t;
              })
      .Doc("Moves a blocked target to a walkable cell: ok, the goal, its cell and the probe offset.", {"agoal"})
      .Static("CheckMoveTarget",
              +[](const glm::vec3& goal, int32_t offset) {
                // The script's offset takes the place of the 0 in the shorter form, and the value
                // left by the call comes back as the fourth result. A number as second argument
                // selects this form, an sMapPos the next one.
                MoveTarget t{false, goal, {}, offset};
                t.ok = MapManager::CheckMoveTarget(t.goal, t.cell, t.offset);
                return t;
              })
      .Doc("", {"agoal", "offset"})
      // The forms with the cell argument fill that object too.
      .Static("CheckMoveTarget",
              +[](const glm::vec3& goal, P cell) {
                // The cell argument is output only: t starts with an empty cell, so what the
                // script's object held before has no influence on the search.
                MoveTarget t{false, goal, {}, 0};
                t.ok = MapManager::CheckMoveTarget(t.goal, t.cell, t.offset);
                // A null cell is allowed and simply not filled. Otherwise the script's object is
                // overwritten even when ok is false, and the third result is still a separate
                // object with the same values.
                if (cell) *cell = t.cell;
                return t;
              })
      .Doc("", {"agoal", "aGol"})
      .Static("CheckMoveTarget", +[](const glm::vec3& goal, P cell, int32_t offset) {
        // The full form joins the two above: the offset goes into the search, and the cell object
        // is filled from its result.
        MoveTarget t{false, goal, {}, offset};
        t.ok = MapManager::CheckMoveTarget(t.goal, t.cell, t.offset);
        if (cell) *cell = t.cell;
        return t;
      })
      .Doc("", {"agoal", "aGol", "offset"})
      // ---- the component
      .StaticProperty("instance", +[] { return MapManager::instance(); })
      .Doc("The map manager (made on first use).")
      .StaticVariable("initialized", &MapManager::initialized)
      .Doc("Initialize has run.")
      .StaticVariable("initializzing", &MapManager::initializzing)
      .Doc("Initialize has started.")
      .Static("HasMapData", +[](const std::string& id) { return MapManager::m_MapData.count(id) > 0; })
      .Doc("Whether the map list has the map (the list arrives after Initialize).", {"aMapId"})
      .Static("Initialize", &MapManager::Initialize)
      .Doc("Makes the wallpaper, elements, doors and room hooks, takes role 0, asks for the map list and the marker.")
      .Static("LuaLoadMap", +[](const std::string& id, int32_t door, lua::Callback cb, bool first) {
        // The callback is a by-value parameter, so it can be moved on instead of copied. The id is
        // a string, the same kind of key HasMapData looks up, while the door id is a separate
        // number.
        MapManager::LuaLoadMap(id, door, std::move(cb), first);
      })
      .Doc("Loads a map; the callback runs once when block grid, navigation, wallpaper and elements are in.",
           {"aMapId", "aDoorMapId", "aCallback", "bLoadFirst"})
      .Static("PrepareReload", &MapManager::PrepareReload)
      .Doc("Back to the uninitialised state before a restart (the manager stays).")
      .Static("DoMouseClick", &MapManager::DoMouseClick)
      .Doc("A click on the map at the pointer: the room hooks first, else the main role walks there.")
      .Static("SetMouseDown", &MapManager::SetMouseDown)
      .Doc("The script function called on a map press the room hooks leave.", {"aLuaFun"})
      .Static("SetMouseUp", &MapManager::SetMouseUp)
      .Doc("The script function called on a map release the room hooks leave.", {"aLuaFun"})
      .Static("SetMouseDrag", &MapManager::SetMouseDrag)
      .Doc("The script function called on a map drag the room hooks leave.", {"aLuaFun"})
      .Static("SetRolePos", +[](int32_t map, double x, double y) {
        // Only the pixel coordinates are narrowed, with the fraction dropped as in MapToWorld:
        // (64.7, 32.2) places the role at (64, 32). The map id passes through unchanged.
        MapManager::SetRolePos(map, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
      })
      .Doc("Places the main role at a map pixel.", {"aMapId", "x", "y"})
      .StaticProperty("GetMapLoackName", &MapManager::GetMapLoackName)
      .Doc("\"map_lock_\" and the current map id, or empty without a map.")
      .Method("ReSetCameraOrthographicSize", &MapManager::ReSetCameraOrthographicSize)
      .Doc("Sets the camera size for the current map (2.8 for wide and room maps, else 2.25) and the view extents.")
      .Method("SetCameraPosition", &MapManager::SetCameraPosition)
      .Doc("Moves the camera and recomputes the draw and show rectangles.", {"position"})
      .Method("SetCameraFocusRole", &MapManager::SetCameraFocusRole)
      .Doc("The role (any component) whose object the camera follows.", {"aRole"})
      .Method("RoleMoveTo", +[](MapManager& m, const glm::vec3& goal) {
        // ok starts as false and goal as a copy of the script's point, because RoleMoveTo takes a
        // point it may change and the script's vector is const.
        MoveResult r{false, goal};
        // The call has to finish before r is returned, since it writes r.goal as well as giving
        // ok; returning the input vector instead would lose a moved target.
        r.ok = m.RoleMoveTo(r.goal);
        return r;
      })
      .Doc("Walks the main role to a world point and shows the marker: ok and the (possibly moved) point.", {"aGol"})
      .Static("RoleMoveToByIdx", +[](int32_t idx, const glm::vec3& goal) {
        // Works like RoleMoveTo but needs no manager object from the script, and the role index
        // comes before the point.
        MoveResult r{false, goal};
        r.ok = MapManager::RoleMoveToByIdx(idx, r.goal);
        return r;
      })
      .Doc("Walks role idx to a world point: ok and the (possibly moved) point.", {"idx", "aGol"})
      .Method("ShowTargetPostionFlag", &MapManager::ShowTargetPostionFlag)
      .Doc("Shows the click marker at a world point.", {"aGol"})
      .Method("CloseTargetPostionFlag", &MapManager::CloseTargetPostionFlag)
      .Doc("Hides the click marker.")
      .Property("TargetPositionFlagActive", &MapManager::TargetPositionFlagActive)
      .Doc("Whether the marker exists and is shown.")
      .Method("DoMouseDown", &MapManager::DoMouseDown)
      .Doc("A press on the map: room hooks, then the press function.")
      .Method("DoMouseUp", &MapManager::DoMouseUp)
      .Doc("A release on the map: room hooks, then the release function.")
      .Method("DoMouseDrag", &MapManager::DoMouseDrag)
      .Doc("A drag on the map: room hooks, then the drag function; hides the marker.")
      .Method("GetFindPathGoal", &MapManager::GetFindPathGoal)
      .Doc("The main role's final path point.")
      .Method("IsTooNear", &MapManager::IsTooNear)
      .Doc("Whether a point is at a door (then the door's event is reported to the script).", {"aPos"})
      .Method("SetEventDoorActive", &MapManager::SetEventDoorActive)
      .Doc("Shows or hides the doors.", {"active"})
      .Method("ReSetElement", &MapManager::ReSetElement)
      .Doc("Changes an element's frame, flags and position.", {"Index", "FrameCount", "Lv", "ShiftX", "ShiftY", "Flag"})
      .Method("GetElementPos", &MapManager::GetElementPos)
      .Doc("An element's local position (zero for an index outside the map's elements).", {"Index"})
      .Property("m_View_Width", &MapManager::m_View_Width)
      .Doc("Camera view width, world units.")
      .Property("m_View_Height", &MapManager::m_View_Height)
      .Doc("Camera view height, world units.")
      .Property("m_Half_View_Width", &MapManager::m_Half_View_Width)
      .Doc("Half the view height (stored crosswise).")
      .Property("m_Half_View_Height", &MapManager::m_Half_View_Height)
      .Doc("Half the view width (stored crosswise).")
      .Property("m_Draw_Left", &MapManager::m_Draw_Left)
      .Doc("Draw rectangle left, map pixels.")
      .Property("m_Draw_Right", &MapManager::m_Draw_Right)
      .Doc("Draw rectangle right, map pixels.")
      .Property("m_Draw_Top", &MapManager::m_Draw_Top)
      .Doc("Draw rectangle top, map pixels.")
      .Property("m_Draw_Bottom", &MapManager::m_Draw_Bottom)
      .Doc("Draw rectangle bottom, map pixels.")
      .Property("m_Show_Left", &MapManager::m_Show_Left)
      .Doc("Show rectangle left, world units.")
      .Property("m_Show_Right", &MapManager::m_Show_Right)
      .Doc("Show rectangle right, world units.")
      .Property("m_Show_Top", &MapManager::m_Show_Top)
      .Doc("Show rectangle top (numerically below bottom), world units.")
      .Property("m_Show_Bottom", &MapManager::m_Show_Bottom)
      .Doc("Show rectangle bottom, world units.")
      .Property("bLoadMap", &MapManager::bLoadMap)
      .Doc("A map load is in progress.")
      .Property("m_bShow_SetScene", &MapManager::m_bShow_SetScene)
      .Doc("Debug switch kept for the scripts.")
      .Property("m_bShow_Block", &MapManager::m_bShow_Block)
      .Doc("Debug switch for the block grid drawing.")
      .Property("MainRole", +[](const MapManager& m) { return m.m_Role_3d_base ? m.m_Role_3d_base->transform() : nullptr; })
      .Doc("The main role's transform.")
      .Property("MapEventDoor", +[](const MapManager& m) { return m.m_MapEventDoor.get(); })
      .Doc("The event doors.")
      .Property("MainCamera", +[](MapManager& m) { return m.MainCamera(); })
      .Doc("The map camera.")
      .Property("RoomManagerInstance", +[](const MapManager& m) { return m.RoomManagerInstance.get(); })
      .Doc("The room hooks.")
      .Property("m_CameraFocusRole",
                +[](const MapManager& m) { return m.m_CameraFocusRole.get(); },
                +[](MapManager& m, engine::Component* c) { m.m_CameraFocusRole = c; })
      .Doc("The component whose object the camera follows.")
      .Property("TargetPositionFlag",
                +[](const MapManager& m) { return m.TargetPositionFlag.get(); },
                +[](MapManager& m, engine::GameObject* g) { m.TargetPositionFlag = g; })
      .Doc("The click marker object.");

  // Scripts reach the component through the manager's RoomManagerInstance. OnMouseEvent goes
  // through a lambda because the class has two overloads, and the int32_t one fits a script
  // number.
  lua::Class<RoomManager>("RoomManager")
      .Doc("The room maps' pointer hooks, offered every map pointer event first.")
      .Base<engine::Component>()
      .Method("Entry", +[](RoomManager& r, lua::Callback down, lua::Callback drag, lua::Callback up, lua::Callback click) {
        // Each hook gets this component as its owner before it is stored. All four have the same
        // type, so the compiler would not notice a swap: the order down, drag, up, click has to
        // match RoomManager::Entry.
        r.Entry(std::move(down.SetOwner(&r)), std::move(drag.SetOwner(&r)), std::move(up.SetOwner(&r)),
                std::move(click.SetOwner(&r)));
      })
      .Doc("Sets the four hooks; the click hook answers true when the room consumed the click.",
           {"onMouseDown", "onMouseDrag", "onMouseUp", "onMouseClick"})
      .Method("Leave", &RoomManager::Leave)
      .Doc("Clears the four hooks.")
      .Method("OnMouseEvent", +[](RoomManager& r, int32_t e) { return r.OnMouseEvent(e); })
      .Doc("Offers a pointer event (0 down, 1 drag, 2 up, 3 click): true when the room consumed it.", {"e"})
      .Property("ObstacleSideLength", &RoomManager::ObstacleSideLength)
      .Doc("Block cell side, map pixels.");

  // LoadMapDoor is overloaded, and the lambda picks the form that uses the tables of Event_Data;
  // the form with explicit tables is not offered to scripts. A script that drives the component
  // itself has to call Initialize before LoadMapDoor, or there are no slots to place doors in.
  lua::Class<Map_Event_Door>("Map_Event_Door")
      .Doc("The event doors at the current map's change points.")
      .Base<engine::Component>()
      .Method("Initialize", &Map_Event_Door::Initialize)
      .Doc("Makes the 30 door slots and loads the door frames (once).")
      .Method("LoadMapDoor", +[](Map_Event_Door& d, int32_t id) { d.LoadMapDoor(id); })
      .Doc("Places the doors of the change points whose scene is aMapId.", {"aMapId"})
      .Method("UpdateDoor", &Map_Event_Door::UpdateDoor)
      .Doc("Steps the doors inside the show rectangle and offers their transfer buttons to the script.")
      .Method("IsTooNear", &Map_Event_Door::IsTooNear)
      .Doc("Whether a point is at a door; reports the door's event to the script.", {"aPos"})
      .Method("InitializeLuaAdapter", +[](Map_Event_Door& d, lua::Callback check, lua::Callback update, lua::Callback clear) {
        // As with the room hooks, the component becomes the owner of each function, and the order
        // check, update, clear has to match the C++ method because the three types are alike.
        d.InitializeLuaAdapter(std::move(check.SetOwner(&d)), std::move(update.SetOwner(&d)), std::move(clear.SetOwner(&d)));
      })
      .Doc("The script functions: portalEventCheck(eventSlot), updateTransferButton(index, transform, sceneId) answering a button, clearTransferButton().",
           {"portalEventCheck", "updateTransferButton", "clearTransferButton"})
      .Method("LoadDoorSpiteTexture", +[](Map_Event_Door& d, int32_t k, engine::Object* asset) {
        // The binding receives a raw pointer but the method takes a shared one; shared_from_this
        // joins the existing ownership, where a new shared_ptr would delete the asset a second
        // time. The asset must therefore already be held by a shared_ptr. A null asset is passed
        // on as null, and the method then adds no frame.
        d.LoadDoorSpiteTexture(k, asset ? asset->shared_from_this() : nullptr);
      })
      .Doc("Appends a frame to look k (an asset that is no picture gives an empty frame).", {"k", "asset"})
      .Property("DoorCount", &Map_Event_Door::DoorCount)
      .Doc("Doors on the current map.")
      .Method("AniPic", &Map_Event_Door::AniPic)
      .Doc("The renderer of door slot i (none outside 0..29).", {"i"});
}
