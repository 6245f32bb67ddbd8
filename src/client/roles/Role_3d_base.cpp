// SPDX-License-Identifier: MIT
#include "client/roles/Role_3d_base.h"

#include <algorithm>
#include <cmath>

#include "client/map/MapManager.h"
#include "client/net/OrvNetwork.h"
#include "client/net/Packet.h"
#include "client/roles/Role_Manager.h"
#include "client/scripting/LuaHelper.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/EventTrigger.h"

namespace orv {

namespace {

// A map-pixel coordinate as the wire carries it. Positions off the map (a
// role parked at the default position, a target left of the map) would wrap
// around a uint16; they are held at the map's edge instead.
uint16_t WireCoord(double v) {
  // Written as a negated test so that NaN also gives 0. Fractions are cut off: 12.9 becomes 12.
  if (!(v > 0)) return 0;
  return static_cast<uint16_t>(std::min(v, 65535.0));
}

}  // namespace

// These are only starting values: Initialize replaces both positions, and ReSetMoveTime works out
// the speed again for each segment.
Role_3d_base::Role_3d_base()
    : m_MoveSpeed(Role_Manager::cFlo_Walk_Add),
      m_MovetargetPos(Role_Manager::cRoleTargeLighFixPos),
      m_RoleCirclePos(0.0f) {}

Role_3d_base::~Role_3d_base() = default;

// ---------------------------------------------------------------- set-up

void Role_3d_base::Initialize(int32_t aKind) {
  // Later calls do nothing, so the kind given first stays.
  if (initialized) return;
  show_id = 0;
  if (!m_MoveController) m_MoveController = std::make_unique<Role_MoveController>();
  m_Role_Kind = aKind;
  m_MovetargetPos = {0, -1, 0};
  m_RoleCirclePos = {0, -1, 0};
  SetVisible(false);
  initialized = true;
}

void Role_3d_base::SetDefault(int32_t aKind) {
  Initialize(aKind);
  Place(Role_Manager::cDefualtPos);
  // Pointer events reach the role through its box collider (the map
  // camera's ray cast) and these entries.
  auto* trigger = gameObject()->GetComponent<engine::EventTrigger>();
  if (!trigger) trigger = gameObject()->AddComponent<engine::EventTrigger>();
  // The entries hold a handle instead of this, so an event that arrives after the role is gone
  // finds null and does nothing.
  engine::Handle<Role_3d_base> self(this);
  trigger->AddEntry(engine::EventTriggerType::PointerDown, [self](engine::BaseEventData&) {
    if (auto* r = self.get()) r->MouseDown();
  });
  trigger->AddEntry(engine::EventTriggerType::PointerUp, [self](engine::BaseEventData&) {
    if (auto* r = self.get()) r->MouseUp();
  });
  trigger->AddEntry(engine::EventTriggerType::Drag, [self](engine::BaseEventData&) {
    if (auto* r = self.get()) r->MouseDrag();
  });
  auto* box = gameObject()->GetComponent<engine::BoxCollider>();
  if (!box) box = gameObject()->AddComponent<engine::BoxCollider>();
  // A starting box only; ManPic_FixPos sets it again once the picture reports its position.
  box->center = Role_Manager::cBoxCenterPos;
  box->size = Role_Manager::cBoxSize;
}

Man_Role_Show_FixPosCallback Role_3d_base::FixPosHook() {
  engine::Handle<Role_3d_base> self(this);
  return [self](const glm::vec3& p) {
    if (auto* r = self.get()) r->ManPic_FixPos(p);
  };
}

ManPic_Role_Show* Role_3d_base::CreateManPicShow() {
  auto* go = engine::GameObject::Create("ManPic_Role_Show");
  go->transform()->SetParent(transform(), false);
  auto* show = go->AddComponent<ManPic_Role_Show>();
  // Recorded before Initialize, so that a position reported during that call already finds the
  // show in ManPic_FixPos.
  m_ManPic_Role_Show = show;
  show->Initialize(m_Role_Kind, FixPosHook());
  engine::Handle<ManPic_Role_Show> h(show);
  show->SetUpdateAction(
      [h] {
        if (auto* s = h.get()) s->ManPic_Show_Mode_SingleSprite_Initialize();
      },
      [h](int32_t tag) {
        if (auto* s = h.get()) s->ManPic_Show_Mode_SingleSprite_Update(tag);
      },
      nullptr);
  LuaHelper::SetLayerRecursively(go->transform(), gameObject()->layer());
  return show;
}

// Takes over an existing show instead of creating one: it is moved under this role, linked back to
// it and given this role's position hook and layer. Null leaves the current show in place.
void Role_3d_base::SetManPicShow(ManPic_Role_Show* aPicShow, int32_t aRoleIdx) {
  if (!aPicShow) return;
  m_ManPic_Role_Show = aPicShow;
  aPicShow->transform()->SetParent(transform(), false);
  aPicShow->SetNewRoleAndCallBack(this, aRoleIdx, FixPosHook());
  LuaHelper::SetLayerRecursively(aPicShow->transform(), gameObject()->layer());
}

// Cleans the picture and drops the link, but does not destroy the show object.
void Role_3d_base::ClearManPicShow() {
  if (auto* s = m_ManPic_Role_Show.get()) s->CleanManPic();
  m_ManPic_Role_Show = nullptr;
}

void Role_3d_base::SetNpcId(int32_t aNpcId, bool bPicDataOnley) {
  // Changing from an earlier id parks the role at the default position and hides it, so a caller
  // must set the position after this call, not before.
  if (show_id != 0) ClearRole();
  show_id = aNpcId;
  if (auto* s = m_ManPic_Role_Show.get()) s->SetShowNpcId(show_id, bPicDataOnley);
}

void Role_3d_base::SetFakeId(int32_t aValue) {
  // Changes only the picture; show_id keeps the real id.
  if (auto* s = m_ManPic_Role_Show.get()) s->SetShowNpcId(aValue, false);
}

void Role_3d_base::ClearRole() {
  // The show stays attached and show_id keeps its value; only the place, the height offset, the
  // visibility and the picture are reset.
  Place(Role_Manager::cDefualtPos);
  m_goal_Y_Off = 0;
  SetVisible(false);
  if (auto* s = m_ManPic_Role_Show.get()) s->CleanManPic();
}

void Role_3d_base::SetRoleHUDLua(engine::GameObject* hud) {
  // The role destroys the display it replaces. Passing the same object again keeps it, and passing
  // null removes the old one.
  if (auto* old = m_HudObj.get(); old && old != hud) engine::Engine::Get().Destroy(old);
  m_HudObj = hud;
}

void Role_3d_base::ManPic_FixPos(const glm::vec3& aPos) {
  // Stored before the callback runs, so that a listener reading m_FixPos gets the new value.
  m_FixPos = aPos;
  m_FixPosCallback.Invoke();
  auto* box = gameObject() ? gameObject()->GetComponent<engine::BoxCollider>() : nullptr;
  if (!box) return;
  auto* show = m_ManPic_Role_Show.get();
  if (!show || !show->m_bPicDataOnly) {
    box->center = m_Role_Kind == eRole_Kind_Role ? Role_Manager::cBoxCenterPos : Role_Manager::cBoxCenterPos_NPC;
    box->size = Role_Manager::cBoxSize;
  } else {
    // Picture pixels become world units at 0.01 each: 120 x 200 pixels give a box of 1.2 x 2.0.
    // aPos is the picture's top left corner, so for (-0.6, 2.0) the centre is (0, 1.0).
    const glm::vec3 size(static_cast<float>(show->GetNpcShowPicWidth()) * 0.01f,
                         static_cast<float>(show->GetNpcShowPicHeight()) * 0.01f, 1.0f);
    box->size = size;
    box->center = {aPos.x + size.x * 0.5f, aPos.y - size.y * 0.5f, 0.0f};
  }
}

// ---------------------------------------------------------------- hooks

void Role_3d_base::MouseDown() { aMouseClick.Invoke(); }
void Role_3d_base::MouseUp() { aMouseUp.Invoke(); }
void Role_3d_base::MouseDrag() { aMouseDrag.Invoke(); }

// ---------------------------------------------------------------- state

void Role_3d_base::Role3dSetAct(int32_t aNewAct) {
  // With m_bShow_SetAct set, even an unchanged action passes, which lets ShowRole3d apply it
  // again.
  if (aNewAct == m_NowAct && !m_bShow_SetAct) return;
  // The callback still sees the old action.
  if (m_ActChangeCallback) m_ActChangeCallback.Invoke({m_ActChangeCaller});
  m_NowAct = aNewAct;
  if (auto* s = m_ManPic_Role_Show.get()) s->Role3dSetAct(aNewAct);
}

void Role_3d_base::Red3dSetDir(int32_t aNewDir) {
  if (aNewDir == m_Dir) return;
  m_Dir = aNewDir;
  if (auto* s = m_ManPic_Role_Show.get()) s->Red3dSetDir(aNewDir);
}

void Role_3d_base::Place(const glm::vec3& p) { transform()->setPosition(p); }

void Role_3d_base::SetPos(uint16_t aPosX, uint16_t aPosY, int32_t) { SetPos(MapManager::MapToWorld(aPosX, aPosY)); }

// The z passed in is dropped; depth follows from y alone.
void Role_3d_base::SetPos(const glm::vec3& aPos) { Place({aPos.x, aPos.y, CalZpos(aPos.y)}); }

// Depth changes linearly with y, so roles at different heights on the map get different z values.
// At y = 0.32 the bracket equals H and the result is exactly the base z. A map height of 0 returns
// 0 and avoids the division.
float Role_3d_base::CalZpos(float aPosY) {
  const int32_t h = MapHeight();
  if (h == 0) return 0;
  const float H = static_cast<float>(h);
  return MapManager::cFlt_MaP_Base_Z * (H + (aPosY - 0.32f) * static_cast<float>(MapManager::cMapRatioRevert)) / H;
}

void Role_3d_base::SetVisible(bool aValue) {
  // Role_Manager hears of real changes only, so ShowRole3d can call this every time.
  if (aValue == m_bSee) return;
  m_bSee = aValue;
  if (Role_Manager::m_Instance) Role_Manager::m_Instance->Role_NoSee_Set(this, aValue);
}

glm::vec3 Role_3d_base::RolePos() const { return transform() ? transform()->position() : glm::vec3(0); }

int32_t Role_3d_base::MapHeight() { return MapManager::m_nowMap.Height; }
float Role_3d_base::MapRatio() { return MapManager::cMapRatio; }

// ---------------------------------------------------------------- walking

bool Role_3d_base::MoveTo(const glm::vec3& aTarget, const sMapPos& aGol, int32_t aBlockWidth, bool bSend) {
  // Needs the controller made by Initialize. When no path is found, the callback, the counter and
  // the packet are all skipped.
  if (!m_MoveController->FindingPath(MapManager::WorldToMapGridAbs(RolePos()), aGol, aBlockWidth)) return false;
  if (m_StartMoveCallback) m_StartMoveCallback.Invoke({lua::Value(aTarget)});
  ++m_findPathCount;
  MoveNextPos(true);
  // Only the main role reports its walk, and it sends the final target, not the steps between. The
  // packet is cleared first because sendPacket hands out a reference to be filled again.
  if (m_bMainRole && bSend) {
    Packet& p = Packet::sendPacket();
    p.Clear();
    const sMapPos px = MapManager::WorldToMap(aTarget);
    p.AddUshort(WireCoord(px.x));
    p.AddUshort(WireCoord(px.y));
    OrvNetwork::SendPacket(4, 1, p);
  }
  return true;
}

// Takes the next point from the controller and starts on it at once. The zero vector means that
// the path has ended, here as in Moving.
void Role_3d_base::MoveNextPos(bool bfirst) {
  m_pregoal_pos = m_goal_pos;
  m_goal_pos = m_MoveController->NextMovePos();
  if (m_goal_pos != glm::vec3(0)) {
    SetMoveTime(bfirst);
    Moving();
    return;
  }
  // The stop comes before the callback, so a walk started from the callback is not cancelled by
  // it.
  StopMove(true);
  if (m_StopMoveCallBack) {
    // One-shot, and the call may set the next one: take it out first.
    lua::Callback cb = std::move(m_StopMoveCallBack);
    m_StopMoveCallBack = {};
    cb.Invoke();
  }
}

void Role_3d_base::SetMoveTime(bool bfirst) {
  ReSetMoveTime(bfirst);
  const glm::vec3 p = RolePos();
  // The goal goes in first and the role's own position second; swapping them would turn the role
  // round.
  Red3dSetDir(get_drct(m_goal_pos.x, m_goal_pos.y, p.x, p.y));
  Role3dSetAct(Action_Walk);
}

// Works out how many ticks the segment takes: for dx 3 and dy 4 the distance is 5, and a speed of
// 0.25 gives 20.
void Role_3d_base::ReSetMoveTime(bool bfirst) {
  m_MoveSpeed = Role_Manager::cFlo_Walk_Add * m_SpeedRate;
  const glm::vec3 p = RolePos();
  const float dx = m_goal_pos.x - p.x, dy = m_goal_pos.y - p.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // A speed of 0 (a rate of 0 from a script) would never arrive: the
  // segment then takes no time.
  const float need = m_MoveSpeed > 0 ? std::floor(d / m_MoveSpeed) : 0.0f;
  // Capped before the cast, because a float beyond the int32 range cannot be converted.
  m_NeedTime = need < 2.0e9f ? static_cast<int32_t>(need) : 2000000000;
  m_MoveDis = {dx, dy};
  // Later segments keep the old tick, so time left over from the previous segment counts towards
  // the next.
  if (bfirst) m_MoveTime = engine::Time::TickCount();
  // Added as unsigned, where wrapping is well defined.
  m_ArriveTime = static_cast<int32_t>(static_cast<uint32_t>(m_MoveTime) + static_cast<uint32_t>(m_NeedTime));
}

void Role_3d_base::Moving() {
  if (m_goal_pos == glm::vec3(0)) return;
  // A custom updater replaces the whole step: position, action, m_bMoving and the move to the next
  // point are then not handled below.
  if (m_CustomMovingUpdater) {
    m_CustomMovingUpdater.Invoke();
    return;
  }
  Role3dSetAct(Action_Walk);
  m_bMoving = true;
  const glm::vec3 p = RolePos();
  const int32_t now = engine::Time::TickCount();
  float x = m_goal_pos.x, y = m_goal_pos.y;
  bool finished = true;
  // Tick differences, so that the counter's wrap does not matter.
  if (static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(m_ArriveTime)) < 0) {
    // The share of the whole segment covered since the last step, not since its start: 5 ticks out
    // of 20 give 0.25, so a quarter of m_MoveDis is added to the current position.
    const float t = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(m_MoveTime))) /
                    static_cast<float>(m_NeedTime);
    const float sx = m_MoveDis.x * t, sy = m_MoveDis.y * t;
    bool doneX = true, doneY = true;
    // An axis moves on only while the step is no longer than the distance left; otherwise it keeps
    // the goal's coordinate, so the role does not overshoot.
    if (std::fabs(p.x - m_goal_pos.x) >= std::fabs(sx)) {
      x = p.x + sx;
      doneX = false;
    }
    if (std::fabs(p.y - m_goal_pos.y) >= std::fabs(sy)) {
      y = p.y + sy;
      doneY = false;
    }
    finished = doneX && doneY;
  }
  // With a map height of 0 the role stays where it is and only the tick moves on.
  if (MapHeight() != 0) {
    Place({x, y, CalZpos(y)});
    if (finished) {
      // m_MoveTime keeps the previous step's tick: the next segment's
      // arrival counts from there.
      MoveNextPos(false);
      return;
    }
  }
  // The next step measures its share from here.
  m_MoveTime = now;
}

// Ends the walk where the role stands. The flag controls only the packet, which carries the actual
// position and not the goal.
void Role_3d_base::StopMove(bool bTriggerEvent) {
  if (m_bMainRole && bTriggerEvent) {
    const glm::vec3 p = RolePos();
    const float ratio = MapRatio();
    Packet& pk = Packet::sendPacket();
    pk.Clear();
    pk.AddUshort(ratio != 0 ? WireCoord(std::trunc(p.x / ratio)) : 0);
    // The sign changes because world y falls as map y grows.
    pk.AddUshort(ratio != 0 ? WireCoord(std::trunc(-p.y / ratio)) : 0);
    OrvNetwork::SendPacket(4, 2, pk);
  }
  // Cleared before the action changes, so that the action callback already sees no goal.
  m_goal_pos = glm::vec3(0);
  Role3dSetAct(Action_Rest);
  m_bMoving = false;
}

// ---------------------------------------------------------------- per tick

void Role_3d_base::ShowRole3d() {
  // Comes before the picture update, so that the update works with the action just applied.
  if (m_bShow_SetAct) Role3dSetAct(m_NowAct);
  if (auto* s = m_ManPic_Role_Show.get()) s->ManPic_Show_Update();
  SetVisible(true);
}

void Role_3d_base::OnDestroy() {
  // SetManPicShow may have given the show to another role, so the link is cleared only if it still
  // points here.
  if (auto* s = m_ManPic_Role_Show.get(); s && s->m_Role_3d_base == this) s->ClearRoleLink();
}

// ---------------------------------------------------------------- facing

int32_t Role_3d_base::get_drct(float ax1, float ay1, float ax2, float ay2) {
  // Differences are taken in whole thousandths. With k as the tangent of 22.5 degrees, the signs
  // of A to D tell on which side of four lines the direction lies, which splits the circle into
  // eight sectors. X is positive when the first point lies to the left, Y when it lies above. A
  // first point 1 unit above gives X 0 and Y 1000, so C = 414 and B = -414: top. Two equal points
  // pass none of the tests and give left_top.
  const auto milli = [](float v) { return static_cast<int32_t>(std::floor(1000.0f * v)); };
  const float X = static_cast<float>(milli(ax2) - milli(ax1));
  const float Y = static_cast<float>(milli(ay1) - milli(ay2));
  const float k = 0.41421f;
  const float A = X * k - Y, B = X - Y * k, C = X + Y * k, D = X * k + Y;
  if (C >= 0 && B < 0) return top;
  if (D >= 0 && C < 0) return right_top;
  if (A <= 0 && D < 0) return right;
  if (A > 0 && B <= 0) return right_under;
  if (B > 0 && C <= 0) return under;
  if (C > 0 && D <= 0) return left_under;
  if (A >= 0 && D > 0) return left;
  return left_top;
}

namespace {
int32_t Sign30000(float v) { return v > 0 ? 30000 : (v < 0 ? -30000 : 0); }
constexpr float kTan22_5 = 0.41421f;
}  // namespace

// The four functions test the same lines as A to D in get_drct, for whole numbers, and return only
// the side. Here (100, 50) gives 41.4 - 50, so -30000.
int32_t Role_3d_base::line_aa(int32_t xx, int32_t yy) {
  return Sign30000(static_cast<float>(xx) * kTan22_5 - static_cast<float>(yy));
}
int32_t Role_3d_base::line_bb(int32_t xx, int32_t yy) {
  return Sign30000(static_cast<float>(xx) - static_cast<float>(yy) * kTan22_5);
}
// For (100, -300) this is 100 - 124.3, so -30000; a point exactly on the line, such as (0, 0),
// gives 0.
int32_t Role_3d_base::line_cc(int32_t xx, int32_t yy) {
  return Sign30000(static_cast<float>(xx) + static_cast<float>(yy) * kTan22_5);
}
int32_t Role_3d_base::line_dd(int32_t xx, int32_t yy) {
  return Sign30000(static_cast<float>(xx) * kTan22_5 + static_cast<float>(yy));
}

}  // namespace orv
