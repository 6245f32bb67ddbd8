// SPDX-License-Identifier: MIT
// The registry of every role on the map: a growing list of player roles
// (index 0 is the player's own character), 30 fixed NPC slots and 30 fixed
// pet slots, each a Role_3d_base on its own object under its kind's pool,
// plus a pool of composed displays that scripts link to player roles.
//
// The map manager calls two updates on its timers:
//   Role_Manager_Update       (80 ms) redraws role 0, then the other player
//                             roles inside the map's show rectangle in a
//                             rotation that stops once a pass has used
//                             roleUpdateCostLimit (25 ms) of real time and
//                             resumes there on the next call; then every NPC
//                             and pet inside the rectangle.
//   Role_Manager_Moving_Update (30 ms) one walking step of every role with an id.
//
// Every operation that takes an index checks it and does nothing (answering
// its empty value) when it is out of range: kind role [0, RoleArrayCount),
// NPCs and pets [0, 29].
//
// A singleton component that lives for the whole run. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "client/map/MapRecords.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "luabind/Callback.h"

namespace orv::engine {
class Camera;
class Texture;
class Transform;
}  // namespace orv::engine

namespace orv {

class ManPic_Role_Show;
class Role_2d_base;
class Role_3d_base;

class Role_Manager final : public engine::Component {
  ORV_COMPONENT(Role_Manager)

 public:
  // ---- class-wide values (scripts may change the vectors and the speed)
  static constexpr int32_t cRoleMain = 0;
  static constexpr int32_t cRoleKeep = 1;
  static constexpr int32_t cRolNpceArrayMax = 30;
  static constexpr int32_t cRolPetArrayMax = 30;
  static inline glm::vec3 cRoleShowMoveToolPos_Fix{-125, 158, 0};
  static inline glm::vec3 cRoleHudPos{0, 0.64f, -1};
  static inline glm::vec3 cNPCHudPos{0.15f, 0.64f, -1};
  static inline glm::vec3 cDefualtPos{-4, 4, 0};
  static inline glm::vec3 cBoxCenterPos{0.02f, 0.3f, 0};
  static inline glm::vec3 cBoxCenterPos_NPC{0.15f, 0.2f, 0};
  static inline glm::vec3 cBoxSize{0.6f, 1, 0};
  static inline glm::vec3 cRoleTargeLighFixPos{0, -1, 0};
  static inline glm::vec3 cRoleTargeLighFixPos_MoveTool{0, -1.5f, 0};
  static inline float cFlo_Walk_Add = 0.002f;  // [Unit: world units per millisecond]
  static inline Role_Manager* m_Instance = nullptr;
  static inline bool initialized = false;
  static inline bool initializzing = false;

  // The singleton; makes a "Role_Manager" object with one when there is none.
  static Role_Manager* instance();

  // ---- per instance
  int32_t ShowRoleArrayMax = 0;
  int32_t roleUpdateIndex = cRoleKeep;
  float roleUpdateCostLimit = 0.025f;  // [Unit: s]
  std::vector<engine::Handle<Role_3d_base>> m_RoleArray;
  std::array<engine::Handle<Role_3d_base>, cRolNpceArrayMax> m_NpcRoleArray{};
  std::array<engine::Handle<Role_3d_base>, cRolPetArrayMax> m_PetArray{};
  std::vector<engine::Handle<ManPic_Role_Show>> m_PicRoleShow;
  engine::Handle<ManPic_Role_Show> m_TempRoleShow;
  engine::Handle<engine::Camera> m_MainCamera;
  engine::Handle<engine::GameObject> m_RolePool, m_NpcPool, m_ThingPool, m_PetPool, m_PicRoleShowPool;
  engine::Handle<Role_2d_base> m_Role_2d_base;
  engine::Handle<engine::GameObject> m_Role_NoSee;

  // ---- set-up
  void Initialize();
  void InitializeObj();
  Role_3d_base* AddRole3dBase();
  ManPic_Role_Show* CreateManPicShow();
  bool SetManPicShowToRole(int32_t aRoleIdx, int32_t aPicIdx);
  void SetShowRoleArrayMax(int32_t aValue);
  // Before a script restart: not initialised, every head-up display removed.
  static void PrepareReload();
  static void ClearUnusedManPic();
  static void ManPicClearAll();
  void SetActive(bool value);
  void ResetRoleScal(float aScale);

  // ---- lookup
  Role_3d_base* GetRole(int32_t aRoleIdx) const;
  Role_3d_base* GetNpc(int32_t aRoleIdx) const;
  Role_3d_base* GetPet(int32_t aPetIdx) const;
  ManPic_Role_Show* Get_ManPic_Role_Show(int32_t kind, int32_t aPicIdx) const;
  int32_t GetRoleIdx(int64_t aMainId) const;
  ManPic_Role_Show* GetTmpRoleShow() const;
  engine::Transform* GetRoleTransform(int32_t kind, int32_t aRoleIdx) const;
  int32_t GetRoleDirection(int32_t kind, int32_t aRoleIdx) const;
  // The NPC's UIEvent listener (nullptr when it has none).
  engine::Component* GetNPCEvent(int32_t aNpcIdx) const;
  glm::vec3 RolePos(int32_t aRoleIdx) const;
  glm::vec3 GetRoleScreenPos(int32_t kind, int32_t aRoleIdx) const;
  glm::vec3 GetScreenPos(const glm::vec3& aPos) const;
  int32_t RoleArrayCount() const { return static_cast<int32_t>(m_RoleArray.size()); }
  int32_t PicRoleShowCount() const { return static_cast<int32_t>(m_PicRoleShow.size()); }

  // ---- 2D image (passed to m_Role_2d_base when both are there)
  void SetRole2dRawRender(engine::Component* aRawImage);
  void GetRole2DPic(engine::Component* aRawImage);
  void GetRole2DBackPic(engine::Component* aRawImage);
  void Draw2DBigHead(engine::Component* aRawImage);
  void Draw2DBigHeadBack(engine::Component* aRawImage);

  // ---- movement and placement (x, y in map pixels)
  int32_t MoveGridCheck(int32_t aRoleIdx, const glm::vec3& aTarget);
  void RoleStartMove(int32_t aRoleIdx, uint16_t x, uint16_t y, bool bSend);
  // [in,out] aTarget: moved to the centre of the cell the target search chose.
  bool RoleStartMove(int32_t aRoleIdx, glm::vec3& aTarget, bool bSend, bool bFindPathOnce);
  void ClearMovePath(int32_t kind, int32_t aRoleIdx);
  void AddMovePos(int32_t kind, int32_t aRoleIdx, uint16_t x, uint16_t y);
  void AddMovePos(int32_t kind, int32_t aRoleIdx, const glm::vec3& aPos);
  void StartMove(int32_t kind, int32_t aRoleIdx);
  void RoleCorrectMove(int32_t, uint16_t, uint16_t) {}
  void SetRolePos(int32_t aRoleIdx, uint16_t x, uint16_t y);
  void SetRolePos(int32_t aRoleIdx, const glm::vec3& aPos);
  void Red3dSetDir(int32_t aRoleIdx, int32_t dir);
  void RoleStopMove(int32_t aRoleIdx, bool bTriggerEvent);
  void RoleStopMoveTrigger(int32_t aRoleIdx);
  void NpcSetPos(int32_t aNpcIdx, uint16_t x, uint16_t y);
  void NpcStartMove(int32_t aNpcIdx, uint16_t x, uint16_t y, bool bSend);
  void ClearNpcMovePath(int32_t aNpcIdx);
  void SetPetPos(int32_t idx, uint16_t x, uint16_t y);

  // ---- hooks and identity
  void RoleMouseClickSet(int32_t kind, int32_t aRoleIdx, lua::Callback aLuaFun);
  void RoleMouseUpSet(int32_t kind, int32_t aRoleIdx, lua::Callback aLuaFun);
  void RoleMouseDragSet(int32_t kind, int32_t aRoleIdx, lua::Callback aLuaFun);
  void SetStopMoveCallBack(int32_t kind, int32_t aRoleIdx, lua::Callback aLuaFun);
  void SetCameraRole(int32_t kind, int32_t aRoleIdx);
  void ClearRole(int32_t aRoleIdx);
  void SetRoleFakeId(int32_t kind, int32_t aRoleIdx, int32_t aFakeId);
  void Role_NoSee_Set(Role_3d_base* aRole, bool bSee);
  static void Texture2DFillZero(engine::Texture* aText);

  // ---- updates (the map manager's timers)
  void Role_Manager_Update(bool forceUpdate);
  void Role_Manager_Moving_Update();

  // Engine calls.
  void Awake() override;
  void OnDestroy() override;

  // Back to a fresh process's class-wide state (the tests' reset).
  static void ResetClassStateForTests();

 private:
  // Role (kind 1) at a player index, or the NPC slot for any other kind.
  Role_3d_base* RoleOrNpc(int32_t kind, int32_t idx) const;
  // Role, NPC or pet by kind; nullptr for any other kind or a bad index.
  Role_3d_base* ByKind(int32_t kind, int32_t idx) const;
  engine::GameObject* MakePool(const char* name, bool managerLayer);
};

}  // namespace orv
