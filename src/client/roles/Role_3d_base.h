// SPDX-License-Identifier: MIT
// One character standing on the map: the player's own character and other
// players (kind role), an NPC or a pet. It holds the role's identity, action
// and facing, its world position with a depth that follows its height on the
// map, its walk along the path in its move controller, its pointer hooks and
// script callbacks, and the composed display (ManPic_Role_Show) that draws it.
//
// Walking goes by elapsed milliseconds (Time::TickCount), not by steps: each
// segment of the path has one precomputed displacement, and every step moves
// the role by the fraction of the segment's time that has passed since the
// previous step, so the 30 ms step rate does not change the speed
// (Role_Manager::cFlo_Walk_Add world units per millisecond, 2 world units a
// second). The main role sends the target of each walk (command 4/1) and the
// position where it stops (4/2) to the game server, in map pixels.
//
// The role manager makes and pools the role objects and calls ShowRole3d
// (redraw) and Moving (one walking step) on its timers. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "client/map/MapRecords.h"
#include "client/pictures/ManPic_Role_Show.h"
#include "client/pictures/sPicFileHeader.h"
#include "client/roles/Role_MoveController.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "luabind/Callback.h"

namespace orv {

class Role_3d_base final : public engine::Component, public ManPicShowOwner {
  ORV_COMPONENT(Role_3d_base)

 public:
  Role_3d_base();
  ~Role_3d_base() override;

  // ---- state (names as the scripts see them)
  float m_goal_Y_Off = 0;
  int32_t m_NowAct = Action_Rest;
  int32_t m_Dir = top;
  float m_MoveSpeed;            // [Unit: world units per millisecond]
  float m_SpeedRate = 1;
  int32_t m_MoveTime = 0;       // [Unit: ms tick] of the last step (or the segment start)
  int32_t m_ArriveTime = 0;     // [Unit: ms tick] when the current segment ends
  int32_t m_NeedTime = 0;       // [Unit: ms] the current segment's duration
  glm::vec3 m_pregoal_pos{0.0f};
  glm::vec3 m_goal_pos{0.0f};   // the zero vector: not walking
  glm::vec2 m_MoveDis{0.0f};    // goal minus position at the segment start
  bool m_bMoving = false;
  glm::vec3 m_FixPos{0.0f};     // the display's local position as it last reported it
  engine::Handle<ManPic_Role_Show> m_ManPic_Role_Show;
  int32_t m_Role_Kind = eRole_Kind_Role;
  std::unique_ptr<Role_MoveController> m_MoveController;
  bool initialized = false;
  bool m_bMainRole = false;
  int64_t m_ManID = 0;          // <= 0: neither walks nor is redrawn by the manager
  bool m_bSee = true;
  engine::Handle<engine::GameObject> m_HudObj;
  int32_t show_id = 0;
  int32_t m_findPathCount = 0;
  glm::vec3 m_MovetargetPos;
  glm::vec3 m_RoleCirclePos;
  bool m_bShow_SetDress = false;
  bool m_bShow_SetAct = false;
  std::array<std::string, 13> aDrssStr{};

  // Script callbacks; each carries the argument array given with it (the
  // call's own arguments come first, then that array's values).
  lua::Callback aMouseClick, aMouseUp, aMouseDrag;
  lua::Callback m_StopMoveCallBack;   // one-shot: when a path ends
  lua::Callback m_FixPosCallback;     // when the display reports its position (no arguments)
  lua::Callback m_StartMoveCallback;  // when a walk starts: (target, args...)
  lua::Callback m_ActChangeCallback;  // before an action change: (caller, args...)
  lua::Value m_ActChangeCaller;
  lua::Callback m_CustomMovingUpdater;  // replaces the walking step: (args...)

  // ---- set-up
  void Initialize(int32_t aKind);
  // Initialize, park at Role_Manager::cDefualtPos, and give the object its
  // pointer entries (down, up, drag) and its box collider.
  void SetDefault(int32_t aKind);
  // A display of the role's own under the role, in the single-sprite mode.
  ManPic_Role_Show* CreateManPicShow();
  // Takes a pooled display (nullptr: nothing).
  void SetManPicShow(ManPic_Role_Show* aPicShow, int32_t aRoleIdx);
  void ClearManPicShow() override;
  ManPic_Role_Show* GetManPicShow() const { return m_ManPic_Role_Show.get(); }
  void SetMainID(int64_t aValue) { m_ManID = aValue; }
  // Clears the role first when it already shows an NPC.
  void SetNpcId(int32_t aNpcId, bool bPicDataOnley);
  void SetFakeId(int32_t aValue);
  // Back to the parking position, hidden, the display's layers released.
  void ClearRole();
  // Destroys the previous head-up display object, keeps `hud` (may be null).
  void SetRoleHUDLua(engine::GameObject* hud);
  bool bHaveHud() const { return static_cast<bool>(m_HudObj); }
  // The display's position report.
  void ManPic_FixPos(const glm::vec3& aPos);

  // ---- pointer hooks (the event trigger's entries call these)
  void MouseDown();
  void MouseUp();
  void MouseDrag();

  // ---- action, facing, placement
  void Role3dSetAct(int32_t aNewAct);
  void Red3dSetDir(int32_t aNewDir);
  void SetMoveTargetPos(const glm::vec3& aPos) { m_MovetargetPos = aPos; }
  void SetRoleCirclePos(const glm::vec3& aPos) { m_RoleCirclePos = aPos; }
  // Map pixels; aMapHeight is not used.
  void SetPos(uint16_t aPosX, uint16_t aPosY, int32_t aMapHeight = 0);
  void SetPos(const glm::vec3& aPos);
  glm::vec3 TargetFixPox() const { return m_MovetargetPos; }
  // Depth for a foot at world y: 1.1 at the map's top down to about 0 at its
  // bottom (smaller is in front); 0 while the map height is 0.
  static float CalZpos(float aPosY);
  void SetVisible(bool aValue);

  // ---- walking
  // Searches a path from the role's cell to `aGol`; false (nothing changed)
  // when there is none. The main role sends `aTarget` as 4/1 when bSend.
  bool MoveTo(const glm::vec3& aTarget, const sMapPos& aGol, int32_t aBlockWidth, bool bSend);
  void StartMove() { MoveNextPos(true); }
  void MoveNextPos(bool bfirst);
  void SetMoveTime(bool bfirst);
  void ReSetMoveTime(bool bfirst);
  // The main role sends its position as 4/2 when bTriggerEvent.
  void StopMove(bool bTriggerEvent);
  void ClearMovePath() { m_MoveController->ResetMoveCount(); }
  void AddMovePos(const glm::vec3& aPos) { m_MoveController->AddMovePos(aPos); }
  bool IsMoving() const { return m_bMoving; }
  glm::vec3 GetFindPathGoal() const { return m_MoveController->GetFindPathGoal(); }
  int32_t GetMovePathCount() const { return m_MoveController->GetMovePathCount(); }
  void SetMovePathCount(int32_t v) { m_MoveController->SetMovePathCount(v); }
  int32_t GetMovePathNow() const { return m_MoveController->GetMovePathNow(); }
  glm::vec3 GetMovePath(int32_t index) const { return m_MoveController->GetMovePath(index); }

  // ---- per tick
  void ShowRole3d();
  void Moving();
  void Role_3d_Update() {
    if (initialized) ShowRole3d();
  }
  void Role_Moving_Update() {
    if (initialized && m_ManID > 0) Moving();
  }

  // ---- read from the map and the world
  glm::vec3 RolePos() const;
  static int32_t MapHeight();
  static float MapRatio();

  // The facing from position (ax2, ay2) towards goal (ax1, ay1): each of the
  // eight directions covers the 45 degree sector centred on it; a goal equal
  // to the position gives left_top.
  static int32_t get_drct(float ax1, float ay1, float ax2, float ay2);
  // The signs of the four sector lines for integer offsets: 30000, 0 or -30000.
  static int32_t line_aa(int32_t xx, int32_t yy);
  static int32_t line_bb(int32_t xx, int32_t yy);
  static int32_t line_cc(int32_t xx, int32_t yy);
  static int32_t line_dd(int32_t xx, int32_t yy);

  // ManPicShowOwner
  int32_t NowAct() const override { return m_NowAct; }
  int32_t NowDir() const override { return m_Dir; }

  void OnDestroy() override;

 private:
  // Places the role keeping its rotation.
  void Place(const glm::vec3& p);
  Man_Role_Show_FixPosCallback FixPosHook();
};

}  // namespace orv
