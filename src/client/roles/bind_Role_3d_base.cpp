// SPDX-License-Identifier: MIT
// Role_3d_base as scripts see it. Hooks take a function and an argument
// array; the function is called with the call's own arguments first (the
// walk's target for SetStartMoveCallback, the caller for
// SetActChangeCallback), then the array's values. A hook dies with its role.
//
//   local role = Role_Manager.instance:GetRole(0)
//   role:SetStopMoveCallBack(function(tag) print("arrived", tag) end, {"home"})
#include <memory>

#include "client/map/MapRecords.h"
#include "client/roles/Role_3d_base.h"
#include "engine/core/GameObject.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"

namespace {

using orv::Role_3d_base;
using orv::lua::Args;
using orv::lua::Callback;
using orv::lua::Value;

// Describes a single map character to scripts: its set-up, hooks, state, walking and per-tick
// calls. Most entries go straight to the class, and short adapter functions step in where script
// values need converting, where an overload has to be chosen or where a hook must be prepared.
// Script hooks pass through one helper that joins the function with its argument array and ties it
// to the role before it is stored in the role's matching field.
Callback Hook(Role_3d_base& r, Callback f, Args args) {
  // Passing no function gives an empty Callback, and the setters below store it like any other, so
  // it replaces and thereby removes the earlier hook. The arguments are dropped in that case.
  if (!f) return {};
  // WithArgs returns the callback that carries the arguments, and this result is what gets an
  // owner and is stored. The array was taken by value, so it can be moved on here. Each
  // registration therefore has its own arguments, even when a script uses one function for several
  // roles.
  Callback c = f.WithArgs(std::move(args));
  // The owner is the role that stores the hook, which is what ends the hook together with that
  // role. It has to be set before the callback is returned, because the setters only assign the
  // result to a field and do no further set-up.
  c.SetOwner(&r);
  return c;
}

}  // namespace

// The alias P stands for a grid cell as scripts hand it over, through a shared pointer. Such a
// pointer can be null, which is why MoveTo tests it before use. The plus sign in front of the
// lambdas below turns each into an ordinary function pointer, which works only while they capture
// nothing.
ORV_LUA_BINDING(Role_3d_base) {
  using P = std::shared_ptr<orv::sMapPos>;
  // Character ids cross the script border as doubles in both SetMainID and ManID, so whole numbers
  // are exact up to 2^53: 9007199254740992 arrives unchanged, but 9007199254740993 cannot be told
  // apart from it. SetMainID goes through the role's method, while writing ManID sets the field
  // directly. Some state appears twice on purpose of access: NowAct, NowDir and bMoving have a
  // getter alone, whereas m_NowAct, m_Dir and m_bMoving expose the member itself and can be
  // written. Such a write changes the field and runs none of the work that Role3dSetAct,
  // Red3dSetDir or StopMove would do.
  orv::lua::Class<Role_3d_base>("Role_3d_base")
      .Doc("One character on the map: player role, NPC or pet, with its walk, facing, hooks and display.")
      .Base<orv::engine::Component>()
      // ---- set-up
      .Method("Initialize", &Role_3d_base::Initialize)
      .Doc("Sets the role up once as the given kind (eRole_Kind).", {"aKind"})
      .Method("SetDefault", &Role_3d_base::SetDefault)
      .Doc("Initialize, park off the map, give the pointer entries and the box collider.", {"aKind"})
      .Method("CreateManPicShow", &Role_3d_base::CreateManPicShow)
      .Doc("Makes the role's own display (single-sprite mode) under it.")
      .Method("SetManPicShow", &Role_3d_base::SetManPicShow)
      .Doc("Takes a pooled display.", {"aPicShow", "aRoleIdx"})
      .Method("ClearManPicShow", &Role_3d_base::ClearManPicShow)
      .Doc("Cleans and forgets the display.")
      .Method("GetManPicShow", &Role_3d_base::GetManPicShow)
      .Doc("The display drawing the role, or nil.")
      .Method("SetMainID", +[](Role_3d_base& r, double id) { r.SetMainID(static_cast<int64_t>(id)); })
      .Doc("The character id (a role without one neither walks nor is redrawn).", {"aValue"})
      .Method("SetNpcId", &Role_3d_base::SetNpcId)
      .Doc("Shows an NPC picture by id (clears the role first when it shows another).", {"aNpcId", "bPicDataOnley"})
      .Method("SetFakeId", &Role_3d_base::SetFakeId)
      .Doc("Shows another NPC picture without changing show_id.", {"aValue"})
      .Method("ClearRole", &Role_3d_base::ClearRole)
      .Doc("Back to the parking position, hidden, display cleaned.")
      .Method("SetRoleHUDLua", &Role_3d_base::SetRoleHUDLua)
      .Doc("Replaces the head-up display object (the previous one is destroyed).", {"hud"})
      .Method("bHaveHud", &Role_3d_base::bHaveHud)
      .Doc("Whether a head-up display object is set.")
      // ---- hooks
      .Method("SetMouseClick", +[](Role_3d_base& r, Callback f, Args a) { r.aMouseClick = Hook(r, f, std::move(a)); })
      .Doc("Called on pointer down over the role.", {"aLuaFun", "args"})
      .Method("SetMouseUp", +[](Role_3d_base& r, Callback f, Args a) { r.aMouseUp = Hook(r, f, std::move(a)); })
      .Doc("Called on pointer up after a press on the role.", {"aLuaFun", "args"})
      .Method("SetMouseDrag", +[](Role_3d_base& r, Callback f, Args a) { r.aMouseDrag = Hook(r, f, std::move(a)); })
      .Doc("Called while a press on the role drags.", {"aLuaFun", "args"})
      .Method("SetStopMoveCallBack",
              +[](Role_3d_base& r, Callback f, Args a) { r.m_StopMoveCallBack = Hook(r, f, std::move(a)); })
      .Doc("Called once when the current path ends.", {"aLuaFun", "args"})
      .Method("SetFixPosCallback", +[](Role_3d_base& r, Callback f, Args) { r.m_FixPosCallback = Hook(r, f, {}); })
      .Doc("Called (without arguments) when the display reports its position.", {"aLuaFun", "args"})
      .Method("SetStartMoveCallback",
              +[](Role_3d_base& r, Callback f, Args a) { r.m_StartMoveCallback = Hook(r, f, std::move(a)); })
      .Doc("Called with the target when a walk starts.", {"aLuaFun", "args"})
      .Method("SetActChangeCallback",
              +[](Role_3d_base& r, Callback f, Value caller, Args a) {
                // Only the trailing array is bound into the callback. The caller is kept apart
                // from it because it has to come first in the call, ahead of these values. With
                // caller A and the array {1, 2}, the function receives A, 1, 2.
                r.m_ActChangeCallback = Hook(r, f, std::move(a));
                // The caller is replaced on every registration, also when no function was given,
                // so a new hook is not paired with the caller of an earlier one. It was taken by
                // value and can be moved into the role.
                r.m_ActChangeCaller = std::move(caller);
              })
      .Doc("Called with the caller before each action change (the role still holds the old one).",
           {"aLuaFun", "caller", "args"})
      .Method("SetCustomMovingUpdater",
              +[](Role_3d_base& r, Callback f, Args a) { r.m_CustomMovingUpdater = Hook(r, f, std::move(a)); })
      .Doc("Replaces the walking step while the role walks (nil restores it).", {"aLuaFun", "args"})
      .Method("MouseDown", &Role_3d_base::MouseDown)
      .Doc("Runs the click hook.")
      .Method("MouseUp", &Role_3d_base::MouseUp)
      .Doc("Runs the pointer-up hook.")
      .Method("MouseDrag", &Role_3d_base::MouseDrag)
      .Doc("Runs the drag hook.")
      // ---- state
      .Method("Role3dSetAct", &Role_3d_base::Role3dSetAct)
      .Doc("Sets the action (eNpc_Action); nothing when unchanged unless m_bShow_SetAct.", {"aNewAct"})
      .Method("Red3dSetDir", &Role_3d_base::Red3dSetDir)
      .Doc("Sets the facing (eDirection).", {"aNewDir"})
      .Method("SetMoveTargetPos", &Role_3d_base::SetMoveTargetPos)
      .Doc("Offset of the click marker from the clicked point.", {"aPos"})
      .Method("SetRoleCirclePos", &Role_3d_base::SetRoleCirclePos)
      .Doc("A position kept for the scripts.", {"aPos"})
      .Method("SetPos", +[](Role_3d_base& r, double x, double y, double h) {
        // Script numbers are narrowed to 16-bit map pixels by cutting off the fraction, so 120.9
        // becomes 120. Both coordinates must lie within 0 to 65535, since C++ does not define the
        // conversion of a double outside the target's range. The other SetPos entry takes one
        // vector in world units, so the form of the arguments decides the unit.
        r.SetPos(static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<int32_t>(h));
      })
      .Doc("Places the role at a map pixel (the height is not used).", {"aPosX", "aPosY", "aMapHeight"})
      .Method("SetPos", +[](Role_3d_base& r, const glm::vec3& p) { r.SetPos(p); })
      .Doc("Places the role at a world position, with the depth of its height.", {"aPos"})
      .Method("TargetFixPox", &Role_3d_base::TargetFixPox)
      .Doc("The click marker's offset.")
      .Static("CalZpos", &Role_3d_base::CalZpos)
      .Doc("The depth of a foot at world y (0 while the map height is 0).", {"aPosY"})
      // ---- walking
      .Method("MoveTo",
              +[](Role_3d_base& r, const glm::vec3& target, P gol, int32_t width, bool send) {
                // The test for a missing cell comes first, and && stops there, so a null pointer
                // is not dereferenced: the script gets false and no search is started. With a cell
                // present, the answer is whatever MoveTo returns. The cell is passed by reference
                // to the object the script holds, not as a new record.
                return gol && r.MoveTo(target, *gol, width, send);
              })
      .Doc("Searches a path to the cell and starts walking; the main role sends the target.",
           {"aTarget", "aGol", "aBlockWidth", "bSend"})
      .Method("StartMove", &Role_3d_base::StartMove)
      .Doc("Walks the stored path from its next point.")
      .Method("MoveNextPos", &Role_3d_base::MoveNextPos)
      .Doc("Takes the next point of the path (stops when there is none).", {"bfirst"})
      .Method("ReSetMoveTime", &Role_3d_base::ReSetMoveTime)
      .Doc("Recomputes the current segment's timing.", {"bfirst"})
      .Method("StopMove", &Role_3d_base::StopMove)
      .Doc("Stops; the main role sends its position when asked.", {"bTriggerEvent"})
      .Method("ClearMovePath", &Role_3d_base::ClearMovePath)
      .Doc("Empties the stored path.")
      .Method("AddMovePos", &Role_3d_base::AddMovePos)
      .Doc("Appends a world position to the path (at most 100).", {"aPos"})
      .Method("IsMoving", &Role_3d_base::IsMoving)
      .Doc("Whether the role is walking.")
      .Method("GetFindPathGoal", &Role_3d_base::GetFindPathGoal)
      .Doc("The last point of the path (zero when empty).")
      .Method("GetMovePathCount", &Role_3d_base::GetMovePathCount)
      .Doc("Number of stored points.")
      .Method("SetMovePathCount", &Role_3d_base::SetMovePathCount)
      .Doc("Sets the number of stored points (0 to 100).", {"value"})
      .Method("GetMovePathNow", &Role_3d_base::GetMovePathNow)
      .Doc("Index of the next point handed out.")
      .Method("GetMovePath", &Role_3d_base::GetMovePath)
      .Doc("A stored point (zero for a negative index).", {"index"})
      .Method("GetPath",
              +[](Role_3d_base& r) {
                // The array is built anew on each call, so adding or removing entries in it leaves
                // the role's path alone. A script that needs one point per tick is better served
                // by GetMovePath, which builds no list.
                Args out;
                // The loop runs over the whole fixed store and not just the valid part. After a
                // path of 4 points, the first 4 entries are the path and the other 96 are zero or
                // left from earlier, longer paths. GetMovePathCount tells how many to use.
                for (const auto& p : r.m_MoveController->GetPath()) out.emplace_back(p);
                return out;
              })
      .Doc("All 100 stored entries.")
      // ---- per tick
      .Method("ShowRole3d", &Role_3d_base::ShowRole3d)
      .Doc("Redraws the role.")
      .Method("Moving", &Role_3d_base::Moving)
      .Doc("One walking step.")
      .Method("Role_3d_Update", &Role_3d_base::Role_3d_Update)
      .Doc("Redraws when initialised.")
      .Method("Role_Moving_Update", &Role_3d_base::Role_Moving_Update)
      .Doc("Walks one step when initialised and with an id.")
      .Static("get_drct", &Role_3d_base::get_drct)
      .Doc("The facing (eDirection) from position (ax2, ay2) towards goal (ax1, ay1).", {"ax1", "ay1", "ax2", "ay2"})
      // ---- properties
      .Property("NowAct", +[](const Role_3d_base& r) { return r.m_NowAct; })
      .Doc("The current action.")
      .Property("NowDir", +[](const Role_3d_base& r) { return r.m_Dir; })
      .Doc("The current facing.")
      .Property("Role_Kind", +[](const Role_3d_base& r) { return r.m_Role_Kind; })
      .Doc("The kind (eRole_Kind).")
      .Property("bMainRole", &Role_3d_base::m_bMainRole)
      .Doc("The player's own character (only it reports moves to the server).")
      .Property(
          "ManID", +[](const Role_3d_base& r) { return static_cast<double>(r.m_ManID); },
          +[](Role_3d_base& r, double v) { r.m_ManID = static_cast<int64_t>(v); })
      .Doc("The character id.")
      .Property("RolePos", +[](const Role_3d_base& r) { return r.RolePos(); })
      .Doc("The world position.")
      .Property("goal_Y_Off", +[](const Role_3d_base& r) { return r.m_goal_Y_Off; })
      .Doc("The vertical goal offset.")
      .Property("RoleSpeedRate", &Role_3d_base::m_SpeedRate)
      .Doc("Speed factor (1 walks 2 world units a second).")
      .Property("bMoving", +[](const Role_3d_base& r) { return r.m_bMoving; })
      .Doc("Whether the role is walking.")
      .Property("m_FixPos", +[](const Role_3d_base& r) { return r.m_FixPos; })
      .Doc("The display's last reported local position.")
      .Property("show_id", +[](const Role_3d_base& r) { return r.show_id; })
      .Doc("The NPC id shown (0 = none).")
      .Property("FindPathCount", +[](const Role_3d_base& r) { return r.m_findPathCount; })
      .Doc("Number of successful path searches.")
      .Property("m_RoleCirclePos", &Role_3d_base::m_RoleCirclePos)
      .Doc("A position kept for the scripts.")
      .Property("m_NowAct", &Role_3d_base::m_NowAct)
      .Doc("The current action (written without the display).")
      .Property("m_Dir", &Role_3d_base::m_Dir)
      .Doc("The current facing (written without the display).")
      .Property("m_goal_pos", &Role_3d_base::m_goal_pos)
      .Doc("The current segment's goal (zero: not walking).")
      .Property("m_MoveDis", &Role_3d_base::m_MoveDis)
      .Doc("Goal minus position at the segment start.")
      .Property("m_bMoving", &Role_3d_base::m_bMoving)
      .Doc("Set by each walking step, cleared by StopMove.")
      .Property("m_bShow_SetDress", &Role_3d_base::m_bShow_SetDress)
      .Doc("A flag kept for the scripts.")
      .Property("m_bShow_SetAct", &Role_3d_base::m_bShow_SetAct)
      .Doc("Re-apply the action on every redraw and never skip an action change.")
      .StaticProperty("MapHeight", &Role_3d_base::MapHeight)
      .Doc("The current map's height in pixels.")
      .StaticProperty("MapRatio", &Role_3d_base::MapRatio)
      .Doc("World units per map pixel.");
}
