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

orv::Man_Role_Show_FixPosCallback FixPos(Callback cb) {
  if (!cb) return nullptr;
  return [cb](const glm::vec3& p) { cb.Invoke({Value(p)}); };
}

}  // namespace

ORV_LUA_BINDING(ManPic_Role_Show) {
  orv::lua::Class<ManPic_Role_Show>("ManPic_Role_Show")
      .Base<orv::engine::Component>()
      .Method("GetRoleIdx", &ManPic_Role_Show::GetRoleIdx)
      .Method("Initialize", +[](ManPic_Role_Show& s, int kind, Callback cb) { s.Initialize(kind, FixPos(cb.SetOwner(&s))); })
      // The role objects link themselves natively; a script passes nil as the role.
      .Method("SetNewRoleAndCallBack",
              +[](ManPic_Role_Show& s, Value /*role*/, int idx, Callback cb) {
                s.SetNewRoleAndCallBack(nullptr, idx, FixPos(cb.SetOwner(&s)));
              })
      .Method("ClearRoleLink", &ManPic_Role_Show::ClearRoleLink)
      .Method("CleanManPic", &ManPic_Role_Show::CleanManPic)
      .Method("GetFixPos", &ManPic_Role_Show::GetFixPos)
      .Method("GetManPicHeight", &ManPic_Role_Show::GetManPicHeight)
      .Method("GetManPicWidth", &ManPic_Role_Show::GetManPicWidth)
      .Method("GetNpcShowPicWidth", &ManPic_Role_Show::GetNpcShowPicWidth)
      .Method("GetNpcShowPicHeight", &ManPic_Role_Show::GetNpcShowPicHeight)
      .Method("SetShowNpcId", &ManPic_Role_Show::SetShowNpcId)
      .Method("Set_RawData_Role_Off", &ManPic_Role_Show::Set_RawData_Role_Off)
      .Method("Set_MoveTool_Pos_Bas", &ManPic_Role_Show::Set_MoveTool_Pos_Bas)
      .Method("Set_RawData_Role_Pos_Y", &ManPic_Role_Show::Set_RawData_Role_Pos_Y)
      .Method("SetManPicDataFile", &ManPic_Role_Show::SetManPicDataFile)
      .Method("Role3dSetAct", &ManPic_Role_Show::Role3dSetAct)
      .Method("Red3dSetDir", &ManPic_Role_Show::Red3dSetDir)
      .Method("SetMoveToolAct", &ManPic_Role_Show::SetMoveToolAct)
      .Method("SetbDrawMoveToolFirst", &ManPic_Role_Show::SetbDrawMoveToolFirst)
      .Method("ManPic_Show_Update", &ManPic_Role_Show::ManPic_Show_Update)
      .Method("SetUpdateAction",
              +[](ManPic_Role_Show& s, Callback init, Callback update, Callback clear) {
                init.SetOwner(&s);
                update.SetOwner(&s);
                clear.SetOwner(&s);
                s.SetUpdateAction(init ? ManPic_Role_Show::InitHook([init] { init.Invoke(); }) : nullptr,
                                  update ? ManPic_Role_Show::UpdateHook([update](int32_t tag) { update.Invoke({Value(tag)}); })
                                         : nullptr,
                                  clear ? ManPic_Role_Show::InitHook([clear] { clear.Invoke(); }) : nullptr);
              })
      .Method("SetMode", &ManPic_Role_Show::SetMode)
      .Method("ManPic_Show_Mode_SingleSprite_Initialize", &ManPic_Role_Show::ManPic_Show_Mode_SingleSprite_Initialize)
      .Method("ManPic_Show_Mode_SingleSprite_Update", &ManPic_Role_Show::ManPic_Show_Mode_SingleSprite_Update)
      .Method("ManPic_Show_Mode_Atlas_Update", &ManPic_Role_Show::ManPic_Show_Mode_Atlas_Update)
      .Method("ManPic_Show_Mode_Atlas_Clear", &ManPic_Role_Show::ManPic_Show_Mode_Atlas_Clear)
      .Method("ManPic_Show_Mode_MultiRenderer_Initialize", &ManPic_Role_Show::ManPic_Show_Mode_MultiRenderer_Initialize)
      .Method("ManPic_Show_Mode_MultiRenderer_Update", &ManPic_Role_Show::ManPic_Show_Mode_MultiRenderer_Update)
      .Method("ManPic_Show_Mode_MultiRenderer_Clear", &ManPic_Role_Show::ManPic_Show_Mode_MultiRenderer_Clear)
      .Method("GetShowMaterial", &ManPic_Role_Show::GetShowMaterial)
      .Method("SetNowFrameToTexture", &ManPic_Role_Show::SetNowFrameToTexture)
      .Method("FixManShowPos", &ManPic_Role_Show::FixManShowPos)
      .Method("GetBottomYPos", &ManPic_Role_Show::GetBottomYPos)
      .Method("GetNPCActDirPicidx", &ManPic_Role_Show::GetNPCActDirPicidx)
      .Method("UpdateDataTag", &ManPic_Role_Show::UpdateDataTag)
      .StaticVariable("ReloadLostTexture", &ManPic_Role_Show::ReloadLostTexture)
      .StaticProperty("RoleAtlasSize", +[] { return ManPic_Role_Show::RoleAtlasSize; })
      .StaticProperty("RoleSpriteSize", +[] { return ManPic_Role_Show::RoleSpriteSize; })
      .Property("m_bShow_SetAct", &ManPic_Role_Show::m_bShow_SetAct)
      .Property("m_PlayIdx", &ManPic_Role_Show::m_PlayIdx)
      .Property("m_NowAct", &ManPic_Role_Show::m_NowAct)
      .Property("m_Dir", &ManPic_Role_Show::m_Dir)
      .Property("MapRender", +[](ManPic_Role_Show& s) { return static_cast<orv::engine::Component*>(s.MapRender()); })
      .Property("m_ShowNpcId", &ManPic_Role_Show::m_ShowNpcId)
      .Property("m_bPicDataOnly", &ManPic_Role_Show::m_bPicDataOnly)
      .Property("m_RawData_Role_Off", &ManPic_Role_Show::m_RawData_Role_Off)
      .Property("ManID", &ManPic_Role_Show::m_ManID)
      .Property("dataUpdateTag", +[](const ManPic_Role_Show& s) { return s.dataUpdateTag; })
      .Static("GetRawOff", &ManPic_Role_Show::GetRawOff)
      .Enum<orv::eRole_Kind>("eRole_Kind", {{"eRole_Kind_Role", orv::eRole_Kind_Role},
                                            {"eRole_Kind_Npc", orv::eRole_Kind_Npc},
                                            {"eRole_Kind_Pet", orv::eRole_Kind_Pet}})
      .Enum<orv::eDirection>("eDirection", {{"top", orv::top}, {"right_top", orv::right_top}, {"right", orv::right},
                                            {"right_under", orv::right_under}, {"under", orv::under},
                                            {"left_under", orv::left_under}, {"left", orv::left},
                                            {"left_top", orv::left_top}, {"Dir_Max", orv::Dir_Max}})
      .Enum<orv::eNpc_Action>("eNpc_Action", {{"Action_Rest", orv::Action_Rest}, {"Action_Walk", orv::Action_Walk},
                                              {"Action_SIT", orv::Action_SIT}, {"Action_SIG", orv::Action_SIG},
                                              {"Action_Max", orv::Action_Max}});
  orv::engine::ComponentFactory::Register<ManPic_Role_Show>();
}
