// SPDX-License-Identifier: MIT
// Role_Manager as scripts see it: Role_Manager.instance and its operations,
// the class-wide values (the vectors and the walking speed may be changed).
//
// RoleStartMove(idx, aTarget, bSend, bFindPathOnce) answers the result and
// the target as the search left it (the by-reference argument comes back):
//   local ok, target = Role_Manager.instance:RoleStartMove(0, point, true, true)
#include "client/pictures/ManPic_Role_Show.h"
#include "client/roles/Role_2d_base.h"
#include "client/roles/Role_3d_base.h"
#include "client/roles/Role_Manager.h"
#include "engine/core/ComponentFactory.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Texture.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"

namespace {
// Gives scripts the role registry as one class reached through a shared instance, and adds the
// glue where a plain member pointer is not enough. Pixel coordinates arrive as doubles and are
// narrowed, hooks are joined with their arguments and tied to their role before the registry
// stores them, and a walk target changed by reference comes back as a second return value. That
// last step uses a small result struct and its own stack adapter. The binding ends by registering
// the role component types with the component factory.
struct StartMove {
  // Becomes the first value a script receives, so the call can be used directly as a condition.
  bool ok;
  // Starts as the point the script passed in and is then open to change by the walk call.
  glm::vec3 target;
};

using M = orv::Role_Manager;

// A hook on a role (kind role, else NPC), tied to that role's life.
void SetHook(M& m, int kind, int idx, orv::lua::Callback f, orv::lua::Args a,
             void (M::*set)(int32_t, int32_t, orv::lua::Callback)) {
  // Every kind other than the player role is looked up among the NPC slots. The role is needed
  // here only as the hook's owner; the setter called at the end gets the kind and the index again
  // and does its own lookup.
  orv::Role_3d_base* r = kind == orv::eRole_Kind_Role ? m.GetRole(idx) : m.GetNpc(idx);
  // With an index out of range there is no role to own the hook, so the call ends here. The setter
  // is not reached and hooks set earlier stay as they are.
  if (!r) return;
  // Arguments are bound only to a real function. Without one, an empty callback is made and still
  // handed to the setter, so a script can pass nil to have no hook.
  orv::lua::Callback c = f ? f.WithArgs(std::move(a)) : orv::lua::Callback();
  // An empty callback gets no owner. For a real one the owner is the role and not the manager: the
  // manager lives for the whole run, so owning hooks there would keep them past the life of their
  // role.
  if (c) c.SetOwner(r);
  (m.*set)(kind, idx, std::move(c));
}
}  // namespace

namespace orv::lua {
// Teaches the binding layer to return a StartMove, which would otherwise have no conversion to
// script values. C++ requires this specialisation to be declared before the first use that would
// instantiate the general template, so it must stay above the binding.
template <>
struct Stack<StartMove> {
  // Check, Get and Is form the reading side, which has no real work because the struct is only
  // ever a result here. Is answers false, so no script value is taken for a StartMove.
  static void Check(lua_State*, int) {}
  static StartMove Get(lua_State*, int) { return {}; }
  static bool Is(lua_State*, int) { return false; }
  // Turns one C++ result into two script values. For ok = true and a target of (3, 2, 0), the
  // script gets true and then the vector, which matches the order of local ok, target in the usage
  // example.
  static int Push(lua_State* L, const StartMove& s) {
    lua_pushboolean(L, s.ok);
    PushVector3(L, s.target);
    // The number of values pushed, and it must agree with the pushes above. With 1 instead of 2, a
    // script would receive just the topmost value, the vector, and lose the result flag.
    return 2;
  }
  // Names only the first of the two values; the target does not show up in this type name.
  static const char* Name() { return "boolean"; }
};
}  // namespace orv::lua

ORV_LUA_BINDING(Role_Manager) {
  using orv::Role_3d_base;
  using orv::Role_Manager;
  using orv::lua::Args;
  using orv::lua::Callback;
  // The instance property runs its function on access, so merely reading it can create the
  // manager. StaticVariable entries receive an address, which lets a script's write change the
  // value C++ uses, while Constant entries pass a plain value. ClearUnusedManPic and
  // ManPicClearAll are static in C++ but are bound as methods; their adapters take the object and
  // ignore it, which keeps the colon call working. Lookups such as GetRole can answer nil, so a
  // script has to test the result before using it.
  orv::lua::Class<Role_Manager>("Role_Manager")
      .Doc("The registry of player roles, NPCs and pets: creation, lookup, walking and the budgeted redraw.")
      .Base<orv::engine::Component>()
      .StaticProperty("instance", +[] { return Role_Manager::instance(); })
      .Doc("The role manager (made on first use).")
      .StaticVariable("initialized", &Role_Manager::initialized)
      .Doc("Set once the pools and slots exist.")
      .StaticVariable("initializzing", &Role_Manager::initializzing)
      .Doc("Set while they are being made.")
      .Constant("cRoleMain", Role_Manager::cRoleMain)
      .Doc("Index of the player's own role.")
      .Constant("cRoleKeep", Role_Manager::cRoleKeep)
      .Doc("First index of the other player roles.")
      .Constant("cRolNpceArrayMax", Role_Manager::cRolNpceArrayMax)
      .Doc("NPC slots.")
      .Constant("cRolPetArrayMax", Role_Manager::cRolPetArrayMax)
      .Doc("Pet slots.")
      .StaticVariable("cRoleShowMoveToolPos_Fix", &Role_Manager::cRoleShowMoveToolPos_Fix)
      .Doc("Display offset of kind role (pixels).")
      .StaticVariable("cRoleHudPos", &Role_Manager::cRoleHudPos)
      .Doc("Head-up display position of a player role.")
      .StaticVariable("cNPCHudPos", &Role_Manager::cNPCHudPos)
      .Doc("Head-up display position of an NPC.")
      .StaticVariable("cDefualtPos", &Role_Manager::cDefualtPos)
      .Doc("Parking position of unused roles (off the map).")
      .StaticVariable("cBoxCenterPos", &Role_Manager::cBoxCenterPos)
      .Doc("Pointer collider centre, kind role.")
      .StaticVariable("cBoxCenterPos_NPC", &Role_Manager::cBoxCenterPos_NPC)
      .Doc("Pointer collider centre, NPC and pet.")
      .StaticVariable("cBoxSize", &Role_Manager::cBoxSize)
      .Doc("Pointer collider size.")
      .StaticVariable("cRoleTargeLighFixPos", &Role_Manager::cRoleTargeLighFixPos)
      .Doc("Initial click-marker offset of a role.")
      .StaticVariable("cRoleTargeLighFixPos_MoveTool", &Role_Manager::cRoleTargeLighFixPos_MoveTool)
      .Doc("Click-marker offset while riding.")
      .StaticVariable("cFlo_Walk_Add", &Role_Manager::cFlo_Walk_Add)
      .Doc("Walking speed, world units per millisecond.")
      // ---- set-up
      .Method("Initialize", &M::Initialize)
      .Doc("Makes the pools, the NPC and pet slots and the spare display (once).")
      .Method("InitializeObj", &M::InitializeObj)
      .Doc("Makes what is missing of the pools and slots.")
      .Method("AddRole3dBase", &M::AddRole3dBase)
      .Doc("Adds a player role (Role_0000, Role_0001, ...).")
      .Method("CreateManPicShow", &M::CreateManPicShow)
      .Doc("Adds a display to the pool for player roles.")
      .Method("SetManPicShowToRole", &M::SetManPicShowToRole)
      .Doc("Links a pooled display to a player role.", {"aRoleIdx", "aPicIdx"})
      .Method("SetShowRoleArrayMax", &M::SetShowRoleArrayMax)
      .Doc("How many player roles take part in redraws; the others are hidden.", {"aValue"})
      .Static("PrepareReload", &M::PrepareReload)
      .Doc("Before a script restart: not initialised, head-up displays removed.")
      .Method("ClearUnusedManPic", +[](M&) { M::ClearUnusedManPic(); })
      .Doc("Frees the picture files nobody uses.")
      .Method("ManPicClearAll", +[](M&) { M::ManPicClearAll(); })
      .Doc("Frees every picture file.")
      .Method("SetActive", &M::SetActive)
      .Doc("Shows or hides the role, NPC and pet containers.", {"value"})
      .Method("ResetRoleScal", &M::ResetRoleScal)
      .Doc("Scales every player role and NPC.", {"aScale"})
      // ---- lookup
      .Method("GetRole", &M::GetRole)
      .Doc("A player role, or nil.", {"aRoleIdx"})
      .Method("GetNpc", &M::GetNpc)
      .Doc("An NPC slot (0 to 29), or nil.", {"aRoleIdx"})
      .Method("GetPet", &M::GetPet)
      .Doc("A pet slot (0 to 29), or nil.", {"aPetIdx"})
      .Method("Get_ManPic_Role_Show", &M::Get_ManPic_Role_Show)
      .Doc("Kind role: a pooled display; NPC or pet: the slot's display.", {"kind", "aPicIdx"})
      .Method("GetRoleIdx", +[](const M& m, double id) { return m.GetRoleIdx(static_cast<int64_t>(id)); })
      .Doc("The first player role with this id, or -1.", {"aMainId"})
      .Method("GetTmpRoleShow", &M::GetTmpRoleShow)
      .Doc("The spare display of kind role.")
      .Method("GetRoleTransform", &M::GetRoleTransform)
      .Doc("A role's transform (kind role, else NPC).", {"kind", "aRoleIdx"})
      .Method("GetRoleDirection", &M::GetRoleDirection)
      .Doc("A role's facing (kind role, else NPC).", {"kind", "aRoleIdx"})
      .Method("GetNPCEvent", &M::GetNPCEvent)
      .Doc("An NPC's UIEvent listener, or nil.", {"aNpcIdx"})
      .Method("RolePos", &M::RolePos)
      .Doc("A player role's world position.", {"aRoleIdx"})
      .Method("GetRoleScreenPos", &M::GetRoleScreenPos)
      .Doc("A role's screen position (NPC or pet above 29: (1, 1, 1)).", {"kind", "aRoleIdx"})
      .Method("GetScreenPos", &M::GetScreenPos)
      .Doc("A world position on the screen.", {"aPos"})
      .Property("ThingPool", +[](const M& m) { return m.m_ThingPool.get(); })
      .Doc("A container for the scripts' own objects.")
      .Property("RoleArrayCount", &M::RoleArrayCount)
      .Doc("Number of player roles.")
      .Property("PicRoleShowCount", &M::PicRoleShowCount)
      .Doc("Number of pooled displays.")
      .Property(
          "m_Role_2d_base", +[](const M& m) { return m.m_Role_2d_base.get(); },
          +[](M& m, orv::Role_2d_base* v) { m.m_Role_2d_base = v; })
      .Doc("The 2D role image component.")
      .Property(
          "m_Role_NoSee", +[](const M& m) { return m.m_Role_NoSee.get(); },
          +[](M& m, orv::engine::GameObject* v) { m.m_Role_NoSee = v; })
      .Doc("The hidden container where invisible roles are parked.")
      .Property("roleUpdateCostLimit", &M::roleUpdateCostLimit)
      .Doc("Time budget of one redraw pass, seconds.")
      // ---- 2D image
      .Method("SetRole2dRawRender", &M::SetRole2dRawRender)
      .Doc("Makes a raw image the 2D image's front target.", {"aRawImage"})
      .Method("GetRole2DPic", &M::GetRole2DPic)
      .Doc("Shows the front image in a raw image.", {"aRawImage"})
      .Method("GetRole2DBackPic", &M::GetRole2DBackPic)
      .Doc("Shows the back image in a raw image.", {"aRawImage"})
      .Method("Draw2DBigHead", &M::Draw2DBigHead)
      .Doc("Shows the front head in a raw image.", {"aRawImage"})
      .Method("Draw2DBigHeadBack", &M::Draw2DBigHeadBack)
      .Doc("Shows the back head in a raw image.", {"aRawImage"})
      // ---- movement and placement
      .Method("MoveGridCheck", &M::MoveGridCheck)
      .Doc("0: no walkable target; 2: it is the role's own cell; 1: elsewhere.", {"aRoleIdx", "aTarget"})
      .Method("RoleStartMove",
              +[](M& m, int32_t idx, double x, double y, bool send) {
                // The fraction is cut off, so 640.7 becomes pixel 640, and both values must fit 0
                // to 65535; the same holds for the other pixel adapters below. Both RoleStartMove
                // entries take four arguments, so it is the types that tell them apart: two
                // numbers mean map pixels, a vector means world units. This form returns nothing
                // to the script.
                m.RoleStartMove(idx, static_cast<uint16_t>(x), static_cast<uint16_t>(y), send);
              })
      .Doc("Walks a player role to a map pixel (a blocked one moved to walkable ground).", {"aRoleIdx", "x", "y", "bSend"})
      .Method("RoleStartMove",
              +[](M& m, int32_t idx, const glm::vec3& target, bool send, bool once) {
                // The script's vector arrives as a constant reference, so it is copied into the
                // result first. The flag starts as false and is overwritten by the call's answer.
                StartMove s{false, target};
                // The registry takes the target by reference and writes the chosen cell's centre
                // into the struct itself. The script's own vector stays unchanged, so a script
                // that wants the corrected point must read the second return value.
                s.ok = m.RoleStartMove(idx, s.target, send, once);
                // Returning the struct by value leads to the stack adapter above, which splits it
                // into the flag and the vector.
                return s;
              })
      .Doc("Walks to a world point, retrying the target search with growing offsets: ok and the target used.",
           {"aRoleIdx", "aTarget", "bSend", "bFindPathOnce"})
      .Method("ClearMovePath", &M::ClearMovePath)
      .Doc("Empties a role's path.", {"kind", "aRoleIdx"})
      .Method("AddMovePos",
              +[](M& m, int32_t kind, int32_t idx, double x, double y) {
                // This only stores a point and starts no walk. A hand-made route is built by
                // ClearMovePath, then one AddMovePos per point, then StartMove; without the first
                // call, the new points land behind those of the old path. No path search runs on
                // them, so the script is responsible for a route that makes sense on the map.
                m.AddMovePos(kind, idx, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
              })
      .Doc("Appends a map pixel to a role's path.", {"kind", "aRoleIdx", "x", "y"})
      .Method("AddMovePos", +[](M& m, int32_t kind, int32_t idx, const glm::vec3& p) { m.AddMovePos(kind, idx, p); })
      .Doc("Appends a world position to a role's path.", {"kind", "aRoleIdx", "aPos"})
      .Method("StartMove", &M::StartMove)
      .Doc("Walks the stored path (an NPC or pet already walking keeps its walk).", {"kind", "aRoleIdx"})
      .Method("RoleCorrectMove", +[](M&, int32_t, double, double) {})
      .Doc("Does nothing.", {"aRoleIdx", "x", "y"})
      .Method("SetRolePos",
              +[](M& m, int32_t idx, double x, double y) {
                // Here the argument count already separates the two forms: an index with two
                // numbers is a map pixel, an index with one vector is a world position.
                m.SetRolePos(idx, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
              })
      .Doc("Places a player role at a map pixel.", {"aRoleIdx", "x", "y"})
      .Method("SetRolePos", +[](M& m, int32_t idx, const glm::vec3& p) { m.SetRolePos(idx, p); })
      .Doc("Places a player role at a world position.", {"aRoleIdx", "aPos"})
      .Method("Red3dSetDir", &M::Red3dSetDir)
      .Doc("Turns a player role.", {"aRoleIdx", "dir"})
      .Method("RoleStopMove", &M::RoleStopMove)
      .Doc("Stops a player role (the main role reports its position when asked).", {"aRoleIdx", "bTriggerEvent"})
      .Method("RoleStopMoveTrigger", &M::RoleStopMoveTrigger)
      .Doc("Role 0 only: hides the click marker and checks the doors near it.", {"aRoleIdx"})
      .Method("NpcSetPos",
              +[](M& m, int32_t idx, double x, double y) {
                // No kind is passed, because this call addresses the NPC slots directly. Index 0
                // is therefore the first NPC and has nothing to do with the player's own role,
                // which is index 0 among the player roles.
                m.NpcSetPos(idx, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
              })
      .Doc("Places an NPC at a map pixel.", {"aNpcIdx", "x", "y"})
      .Method("NpcStartMove",
              +[](M& m, int32_t idx, double x, double y, bool send) {
                // The send flag is handed on unchanged, and the call gives no answer, so a script
                // cannot tell from it whether the walk began.
                m.NpcStartMove(idx, static_cast<uint16_t>(x), static_cast<uint16_t>(y), send);
              })
      .Doc("Walks an NPC to a map pixel.", {"aNpcIdx", "x", "y", "bSend"})
      .Method("ClearNpcMovePath", &M::ClearNpcMovePath)
      .Doc("Empties an NPC's path.", {"aNpcIdx"})
      .Method("SetPetPos",
              +[](M& m, int32_t idx, double x, double y) {
                // Pets have their own 30 slots, so the same index names different characters here
                // and in NpcSetPos. There is no form with a world vector for pets; a script can
                // get the slot with GetPet and use the role's own SetPos.
                m.SetPetPos(idx, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
              })
      .Doc("Places a pet at a map pixel.", {"idx", "x", "y"})
      // ---- hooks and identity
      .Method("RoleMouseClickSet",
              +[](M& m, int k, int i, Callback f, Args a) { SetHook(m, k, i, f, std::move(a), &M::RoleMouseClickSet); })
      .Doc("The function called on pointer down over a role (kind role, else NPC).", {"kind", "aRoleIdx", "aLuaFun", "args"})
      .Method("RoleMouseUpSet",
              +[](M& m, int k, int i, Callback f, Args a) { SetHook(m, k, i, f, std::move(a), &M::RoleMouseUpSet); })
      .Doc("The function called on pointer up after a press on a role.", {"kind", "aRoleIdx", "aLuaFun", "args"})
      .Method("RoleMouseDragSet",
              +[](M& m, int k, int i, Callback f, Args a) { SetHook(m, k, i, f, std::move(a), &M::RoleMouseDragSet); })
      .Doc("The function called while a press on a role drags.", {"kind", "aRoleIdx", "aLuaFun", "args"})
      .Method("SetStopMoveCallBack",
              +[](M& m, int k, int i, Callback f, Args a) { SetHook(m, k, i, f, std::move(a), &M::SetStopMoveCallBack); })
      .Doc("The function called once when a role's path ends.", {"kind", "aRoleIdx", "aLuaFun", "args"})
      .Method("SetCameraRole", &M::SetCameraRole)
      .Doc("Makes a role the camera's focus.", {"kind", "aRoleIdx"})
      .Method("ClearRole", &M::ClearRole)
      .Doc("Returns a player role to the parking position, hidden.", {"aRoleIdx"})
      .Method("SetRoleFakeId", &M::SetRoleFakeId)
      .Doc("Shows another NPC picture on a role.", {"kind", "aRoleIdx", "aFakeId"})
      .Method("Role_NoSee_Set", &M::Role_NoSee_Set)
      .Doc("Moves a role into its pool (visible) or the hidden container.", {"aRole", "bSee"})
      .Method("Texture2DFillZero",
              +[](M&, const std::shared_ptr<orv::engine::Texture>& t) { M::Texture2DFillZero(t.get()); })
      .Doc("Makes every pixel of a texture transparent black and uploads it.", {"aText"})
      // ---- updates
      .Method("Role_Manager_Update", &M::Role_Manager_Update)
      .Doc("The budgeted redraw (the map manager calls it every 80 ms).", {"forceUpdate"})
      .Method("Role_Manager_Moving_Update", &M::Role_Manager_Moving_Update)
      .Doc("One walking step of every role with an id (every 30 ms).");
  // Registration belongs to this binding, so it happens when the class is made known to scripts
  // and not when a manager is first created.
  orv::engine::ComponentFactory::Register<Role_Manager>();
  // The binding of Role_3d_base describes the class to scripts but does not register it with the
  // factory. That is done here, so removing this line affects more than the manager.
  orv::engine::ComponentFactory::Register<Role_3d_base>();
  // The same applies to the flat image component. Its name is written in full because the using
  // declarations above cover only Role_3d_base and Role_Manager.
  orv::engine::ComponentFactory::Register<orv::Role_2d_base>();
}
