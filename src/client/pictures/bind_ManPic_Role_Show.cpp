// SPDX-License-Identifier: MIT
// ManPic_Role_Show as scripts see it. Modes are installed either with
// SetMode("SingleSprite" | "Atlas" | "MultiRenderer") or, as the role objects
// do, with SetUpdateAction(init, update, clear) given script functions that
// call the mode hooks (update receives the display's tag):
//
//   show:SetUpdateAction(nil, function(tag) show:ManPic_Show_Mode_Atlas_Update(tag) end,
//                        function() show:ManPic_Show_Mode_Atlas_Clear() end)
//
// Scripts add a display with go:AddComponent("ManPic_Role_Show").
#include "client/pictures/ManPic_Role_Show.h"
#include "engine/core/ComponentFactory.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"
#include "luabind/Callback.h"
#include "luabind/Class.h"

namespace {

using orv::ManPic_Role_Show;
using orv::lua::Callback;
using orv::lua::Value;

// Adapts a script function to the native position callback. The lambda holds its own copy of the
// callback, so it stays usable after the binding call that created it has returned.
orv::Man_Role_Show_FixPosCallback FixPos(Callback cb) {
  // Returns an empty std::function for a missing script function, so native code can still test
  // whether there is a callback. A lambda around an empty callback would look like a real one.
  if (!cb) return nullptr;
  // The position travels as one vector value, so the script function takes a single argument and
  // not three numbers.
  return [cb](const glm::vec3& p) { cb.Invoke({Value(p)}); };
}

}  // namespace

// Describes the display in one chain, adds the three enumerations its arguments use, and registers
// the component. A script picks a mode, fills slots with SetManPicDataFile, sets action and
// direction, and then calls ManPic_Show_Update for each frame step. The mode hooks are also bound
// one by one, because a mode built from script functions has to call them itself and pass on the
// tag it receives.
ORV_LUA_BINDING(ManPic_Role_Show) {
  // Role3dSetAct, Red3dSetDir and Set_RawData_Role_Off write the same fields as the properties
  // m_NowAct, m_Dir and m_RawData_Role_Off. These setters, like those for the move tool, only
  // store their value; UpdateDataTag is the separate call that marks cached frames as stale.
  // Offsets are in bytes, not pixels, and GetRawOff converts them: (3, 2) gives 4 * (3 + 2 * 256)
  // = 2060. A negative y gives a negative offset, as in the role anchor's default.
  orv::lua::Class<ManPic_Role_Show>("ManPic_Role_Show")
      .Doc("The composed display of one character: clothing layers, a move tool, a pet dress or an NPC picture, in one of three modes.")
      .Base<orv::engine::Component>()
      .Method("GetRoleIdx", &ManPic_Role_Show::GetRoleIdx)
      .Doc("The index of the linked role; -1 when none.")
      .Method("Initialize", +[](ManPic_Role_Show& s, int kind, Callback cb) { s.Initialize(kind, FixPos(cb.SetOwner(&s))); })
      // The role objects link themselves natively; a script passes nil as the role.
      .Doc("Sets the display up once: its kind (eRole_Kind) and the position callback.", {"aKind", "acallback"})
      .Method("SetNewRoleAndCallBack",
              +[](ManPic_Role_Show& s, Value /*role*/, int idx, Callback cb) {
                // The role argument keeps its place in the parameter list, but its value is not
                // read. The native side needs a ManPicShowOwner, a C++ object with
                // ClearManPicShow, NowAct and NowDir, so a null owner is passed along with the
                // index and the callback.
                s.SetNewRoleAndCallBack(nullptr, idx, FixPos(cb.SetOwner(&s)));
              })
      .Doc("Links the display to a role index and a position callback.", {"aRole", "aRoleIdx", "acallback"})
      .Method("ClearRoleLink", &ManPic_Role_Show::ClearRoleLink)
      .Doc("Forgets the linked role; the action goes back to rest.")
      .Method("CleanManPic", &ManPic_Role_Show::CleanManPic)
      .Doc("Releases every layer file.")
      .Method("GetFixPos", &ManPic_Role_Show::GetFixPos)
      .Doc("The display's world position.")
      .Method("GetManPicHeight", &ManPic_Role_Show::GetManPicHeight)
      .Doc("Height of the display texture; 0 without one.")
      .Method("GetManPicWidth", &ManPic_Role_Show::GetManPicWidth)
      .Doc("Width of the display texture; 0 without one.")
      .Method("GetNpcShowPicWidth", &ManPic_Role_Show::GetNpcShowPicWidth)
      .Doc("Nominal width of the NPC picture for the current action and direction.")
      .Method("GetNpcShowPicHeight", &ManPic_Role_Show::GetNpcShowPicHeight)
      .Doc("Nominal height of the NPC picture for the current action and direction.")
      .Method("SetShowNpcId", &ManPic_Role_Show::SetShowNpcId)
      .Doc("Shows an NPC picture (id not 0); bPicDataOnley: placed by its own offsets.", {"aid", "bPicDataOnley"})
      .Method("Set_RawData_Role_Off", &ManPic_Role_Show::Set_RawData_Role_Off)
      .Doc("Byte offset of the role anchor in the canvas.", {"v"})
      .Method("Set_MoveTool_Pos_Bas", &ManPic_Role_Show::Set_MoveTool_Pos_Bas)
      .Doc("Byte offset of the move tool anchor in the canvas.", {"v"})
      .Method("Set_RawData_Role_Pos_Y", &ManPic_Role_Show::Set_RawData_Role_Pos_Y)
      .Doc("The y of the anchor used for NPC placement.", {"v"})
      .Method("SetManPicDataFile", &ManPic_Role_Show::SetManPicDataFile)
      .Doc("Puts a picture file into a slot: kind 1 clothing (idx 0..10), 2 further (0..3), 3 move tool, 4 NPC, 5 pet dress; empty removes.", {"kind", "idx", "adata"})
      .Method("Role3dSetAct", &ManPic_Role_Show::Role3dSetAct)
      .Doc("Sets the action (eNpc_Action or 0..12).", {"aNewAct"})
      .Method("Red3dSetDir", &ManPic_Role_Show::Red3dSetDir)
      .Doc("Sets the direction (eDirection).", {"aNewDir"})
      .Method("SetMoveToolAct", &ManPic_Role_Show::SetMoveToolAct)
      .Doc("The action the character's layers use while riding.", {"v"})
      .Method("SetbDrawMoveToolFirst", &ManPic_Role_Show::SetbDrawMoveToolFirst)
      .Doc("Draw the move tool over the character except facing right_under and under.", {"v"})
      .Method("ManPic_Show_Update", &ManPic_Role_Show::ManPic_Show_Update)
      .Doc("Advances one frame and shows it in the current mode.")
      .Method("SetUpdateAction",
              +[](ManPic_Role_Show& s, Callback init, Callback update, Callback clear) {
                // The owner is set on all three callbacks before the lambdas below capture them,
                // because each lambda copies its callback as it is at that moment.
                init.SetOwner(&s);
                update.SetOwner(&s);
                clear.SetOwner(&s);
                // Each hook is converted on its own, so a script may pass nil for one and
                // functions for the others; nil becomes an empty hook. Naming InitHook and
                // UpdateHook is needed for the ?: expressions, since a bare lambda and nullptr
                // have no common type. Only the update function gets an argument, the tag.
                s.SetUpdateAction(init ? ManPic_Role_Show::InitHook([init] { init.Invoke(); }) : nullptr,
                                  update ? ManPic_Role_Show::UpdateHook([update](int32_t tag) { update.Invoke({Value(tag)}); })
                                         : nullptr,
                                  clear ? ManPic_Role_Show::InitHook([clear] { clear.Invoke(); }) : nullptr);
              })
      .Doc("Installs a mode from three functions: initialise, update(tag), clear.", {"initializeAction", "updateAction", "clearAction"})
      .Method("SetMode", &ManPic_Role_Show::SetMode)
      .Doc("Installs a mode by name: SingleSprite, Atlas or MultiRenderer.", {"mode"})
      .Method("ManPic_Show_Mode_SingleSprite_Initialize", &ManPic_Role_Show::ManPic_Show_Mode_SingleSprite_Initialize)
      .Doc("Single-sprite mode: initialise hook.")
      .Method("ManPic_Show_Mode_SingleSprite_Update", &ManPic_Role_Show::ManPic_Show_Mode_SingleSprite_Update)
      .Doc("Single-sprite mode: update hook.", {"tag"})
      .Method("ManPic_Show_Mode_Atlas_Update", &ManPic_Role_Show::ManPic_Show_Mode_Atlas_Update)
      .Doc("Atlas mode: update hook.", {"tag"})
      .Method("ManPic_Show_Mode_Atlas_Clear", &ManPic_Role_Show::ManPic_Show_Mode_Atlas_Clear)
      .Doc("Atlas mode: clear hook.")
      .Method("ManPic_Show_Mode_MultiRenderer_Initialize", &ManPic_Role_Show::ManPic_Show_Mode_MultiRenderer_Initialize)
      .Doc("Multi-renderer mode: initialise hook.")
      .Method("ManPic_Show_Mode_MultiRenderer_Update", &ManPic_Role_Show::ManPic_Show_Mode_MultiRenderer_Update)
      .Doc("Multi-renderer mode: update hook.", {"tag"})
      .Method("ManPic_Show_Mode_MultiRenderer_Clear", &ManPic_Role_Show::ManPic_Show_Mode_MultiRenderer_Clear)
      .Doc("Multi-renderer mode: clear hook.")
      .Method("GetShowMaterial", &ManPic_Role_Show::GetShowMaterial)
      .Doc("The main renderer's material.")
      .Method("SetNowFrameToTexture", &ManPic_Role_Show::SetNowFrameToTexture)
      .Doc("Composes a frame into another texture.", {"aTxtImage", "aAct", "aDir", "aIdx", "aManPos", "aMTPos", "bMoveTool", "bShowRole"})
      .Method("FixManShowPos", &ManPic_Role_Show::FixManShowPos)
      .Doc("Places the display for its kind and picture.")
      .Method("GetBottomYPos", &ManPic_Role_Show::GetBottomYPos)
      .Doc("NPC helper: the picture's bottom in world units.")
      .Method("GetNPCActDirPicidx", &ManPic_Role_Show::GetNPCActDirPicidx)
      .Doc("Whether the NPC picture has an animation for (action, direction).", {"aAct", "aDir"})
      .Method("UpdateDataTag", &ManPic_Role_Show::UpdateDataTag)
      .Doc("Invalidates what is shown (the tag increases).")
      .StaticVariable("ReloadLostTexture", &ManPic_Role_Show::ReloadLostTexture)
      .Doc("Re-request a layer file found unloaded while drawing.")
      .StaticProperty("RoleAtlasSize", +[] { return ManPic_Role_Show::RoleAtlasSize; })
      .Doc("Side of atlas textures (512).")
      .StaticProperty("RoleSpriteSize", +[] { return ManPic_Role_Show::RoleSpriteSize; })
      .Doc("Side of the display canvas (256).")
      .Property("m_bShow_SetAct", &ManPic_Role_Show::m_bShow_SetAct)
      .Doc("Informational flag kept for the scripts.")
      .Property("m_PlayIdx", &ManPic_Role_Show::m_PlayIdx)
      .Doc("The current frame index.")
      .Property("m_NowAct", &ManPic_Role_Show::m_NowAct)
      .Doc("The current action.")
      .Property("m_Dir", &ManPic_Role_Show::m_Dir)
      .Doc("The current direction.")
      .Property("MapRender", +[](ManPic_Role_Show& s) { return static_cast<orv::engine::Component*>(s.MapRender()); })
      .Doc("The main sprite renderer.")
      .Property("m_ShowNpcId", &ManPic_Role_Show::m_ShowNpcId)
      .Doc("The NPC id shown (0 = none).")
      .Property("m_bPicDataOnly", &ManPic_Role_Show::m_bPicDataOnly)
      .Doc("The NPC picture is placed by its own offsets.")
      .Property("m_RawData_Role_Off", &ManPic_Role_Show::m_RawData_Role_Off)
      .Doc("Byte offset of the role anchor in the canvas.")
      .Property("ManID", &ManPic_Role_Show::m_ManID)
      .Doc("The character id shown (0 = none).")
      .Property("dataUpdateTag", +[](const ManPic_Role_Show& s) { return s.dataUpdateTag; })
      .Doc("The display's change counter.")
      .Static("GetRawOff", &ManPic_Role_Show::GetRawOff)
      .Doc("Byte offset of canvas pixel (x, y).", {"x", "y"});
  // The values start at 1, so 0 is not a kind. Initialize takes the kind as a plain number, and it
  // decides which canvas composition draws into: displays of kind role share one, the others use
  // their own.
  orv::lua::Enum<orv::eRole_Kind>("eRole_Kind", {{"eRole_Kind_Role", orv::eRole_Kind_Role},
                                                 {"eRole_Kind_Npc", orv::eRole_Kind_Npc},
                                                 {"eRole_Kind_Pet", orv::eRole_Kind_Pet}},
                                  "Kinds of role: player character, NPC, pet.");
  // The numbers come from the C++ enumerators, so scripts follow when these change. The atlas
  // cache has kDirs = 8 direction slots and accepts the indices 0 to 7.
  orv::lua::Enum<orv::eDirection>("eDirection", {{"top", orv::top}, {"right_top", orv::right_top}, {"right", orv::right},
                                                 {"right_under", orv::right_under}, {"under", orv::under},
                                                 {"left_under", orv::left_under}, {"left", orv::left},
                                                 {"left_top", orv::left_top}, {"Dir_Max", orv::Dir_Max}},
                                  "Facing directions, clockwise from top (away from the viewer).");
  // Actions without a name are passed as plain numbers. The atlas cache covers fewer actions than
  // the picture files: with kActs = 4, InCache accepts actions 0 to 3, so action 3 can be cached
  // while action 4 is outside the cache, even though files have rows up to 12.
  orv::lua::Enum<orv::eNpc_Action>("eNpc_Action", {{"Action_Rest", orv::Action_Rest}, {"Action_Walk", orv::Action_Walk},
                                                   {"Action_SIT", orv::Action_SIT}, {"Action_SIG", orv::Action_SIG},
                                                   {"Action_Max", orv::Action_Max}},
                                   "The named actions (picture files have rows 0..12).");
  // The component's constructor takes no arguments, so a newly added display has its default kind,
  // role, and no position callback. A script supplies both afterwards through Initialize.
  orv::engine::ComponentFactory::Register<ManPic_Role_Show>();
}
