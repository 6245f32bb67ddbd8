// SPDX-License-Identifier: MIT
#include "client/roles/Role_Manager.h"

#include <cstdio>
#include <string>

#include "client/map/MapManager.h"
#include "client/pictures/ManPicFileManager.h"
#include "client/pictures/ManPic_Role_Show.h"
#include "client/roles/Role_2d_base.h"
#include "client/roles/Role_3d_base.h"
#include "client/scripting/LuaHelper.h"
#include "client/ui/UIEvent.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Texture.h"

namespace orv {

namespace {

// Builds an object name from a prefix and a zero-padded number: "NpcRole_", 7 and 3 digits give
// NpcRole_007. The width is a minimum, so 1000 with 3 digits keeps all four. snprintf cuts the
// result at 31 characters to fit buf.
std::string Numbered(const char* prefix, int32_t i, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%0*d", prefix, digits, static_cast<int>(i));
  return buf;
}

// Half-open test: 0 is in range, n is not. With n at 0 no index passes, so the lookups below
// return null on an empty array.
bool InRange(int32_t i, int32_t n) { return i >= 0 && i < n; }

// ---- what the role manager reads from the map

// Inside the map manager's show rectangle (twice the camera's extent around
// its centre).
// Without a map manager there is no rectangle and every role counts as inside.
bool InShowRect(const glm::vec3& p) {
  if (!MapManager::HasInstance()) return true;
  const MapManager* m = MapManager::instance();
  // The borders count as inside, and z plays no part. The comparison needs m_Show_Top to be the
  // smaller y and m_Show_Bottom the larger one.
  return !(p.x < m->m_Show_Left || p.x > m->m_Show_Right || p.y < m->m_Show_Top || p.y > m->m_Show_Bottom);
}

}  // namespace

// ---------------------------------------------------------------- singleton

Role_Manager* Role_Manager::instance() {
  // Nothing here assigns the new component to m_Instance. The return below relies on Awake having
  // done so by the time AddComponent comes back.
  if (!m_Instance) engine::GameObject::Create("Role_Manager")->AddComponent<Role_Manager>();
  return m_Instance;
}

void Role_Manager::Awake() {
  engine::Log::Info("Role_Manager  Awake");
  m_Instance = this;
  m_MainCamera = engine::Camera::main();
  // Only a manager at the root of the hierarchy asks to be kept across scene loads. One placed
  // under a parent does not.
  if (!gameObject()->transform()->parent()) engine::Engine::Get().DontDestroyOnLoad(gameObject());
}

// The picture cache is cleared whichever manager is destroyed, but m_Instance is reset only by the
// manager it points to. If a newer manager has already registered itself in Awake, it stays
// registered.
void Role_Manager::OnDestroy() {
  ManPicClearAll();
  if (m_Instance == this) m_Instance = nullptr;
}

// Puts the class-wide state and the tunable positions back to fixed values, so that one test's
// changes do not reach the next. It only forgets the manager and destroys nothing, so the next
// instance() call creates another one.
void Role_Manager::ResetClassStateForTests() {
  m_Instance = nullptr;
  initialized = false;
  initializzing = false;
  cRoleShowMoveToolPos_Fix = {-125, 158, 0};
  cRoleHudPos = {0, 0.64f, -1};
  cNPCHudPos = {0.15f, 0.64f, -1};
  cDefualtPos = {-4, 4, 0};
  cBoxCenterPos = {0.02f, 0.3f, 0};
  cBoxCenterPos_NPC = {0.15f, 0.2f, 0};
  cBoxSize = {0.6f, 1, 0};
  cRoleTargeLighFixPos = {0, -1, 0};
  cRoleTargeLighFixPos_MoveTool = {0, -1.5f, 0};
  cFlo_Walk_Add = 0.002f;
}

// ---------------------------------------------------------------- set-up

void Role_Manager::Initialize() {
  // initializzing covers the time in which InitializeObj is still running, when initialized is not
  // yet true. A nested call made during that time returns at once instead of filling the same
  // slots again.
  if (initialized || initializzing) return;
  initializzing = true;
  InitializeObj();
  initializzing = false;
}

engine::GameObject* Role_Manager::MakePool(const char* name, bool managerLayer) {
  auto* go = engine::GameObject::Create(name);
  go->transform()->SetParent(transform(), false);
  go->setLayer(managerLayer ? gameObject()->layer() : 0);
  return go;
}

// Can run more than once. PrepareReload clears the flags but keeps the objects, so each pool, the
// temporary display and each array slot is created only where it is empty. The pools must come
// first, because fill reads their layer and transform.
void Role_Manager::InitializeObj() {
  if (!m_RolePool) m_RolePool = MakePool("m_RolePool", true);
  if (!m_NpcPool) m_NpcPool = MakePool("m_NpcPool", true);
  if (!m_ThingPool) m_ThingPool = MakePool("m_ThingPool", true);
  if (!m_PetPool) m_PetPool = MakePool("m_PetPool", true);
  if (!m_PicRoleShowPool) m_PicRoleShowPool = MakePool("m_PicRoleShowPool", false);
  if (!m_TempRoleShow) {
    auto* go = engine::GameObject::Create("m_TempRoleShow");
    go->transform()->SetParent(transform(), false);
    auto* show = go->AddComponent<ManPic_Role_Show>();
    show->Initialize(eRole_Kind_Role, nullptr);
    m_TempRoleShow = show;
  }
  // Generic over the array type, because the NPC and pet arrays are separate types of slots. Every
  // slot gets its role here, up front, whereas player roles are added one at a time by
  // AddRole3dBase.
  const auto fill = [&](auto& slots, const char* prefix, engine::GameObject* pool, int32_t kind) {
    for (int32_t i = 0; i < static_cast<int32_t>(slots.size()); ++i) {
      if (slots[static_cast<size_t>(i)]) continue;
      auto* go = engine::GameObject::Create(Numbered(prefix, i, 3));
      go->setLayer(pool->layer());
      go->transform()->SetParent(pool->transform(), false);
      auto* role = go->AddComponent<Role_3d_base>();
      slots[static_cast<size_t>(i)] = role;
      role->SetDefault(kind);
      // NPCs and pets get a display of their own. Player roles made by AddRole3dBase start without
      // one and receive a pooled display through SetManPicShowToRole.
      role->CreateManPicShow();
    }
  };
  fill(m_NpcRoleArray, "NpcRole_", m_NpcPool.get(), eRole_Kind_Npc);
  fill(m_PetArray, "Pet_", m_PetPool.get(), eRole_Kind_Pet);
  // Set last, because both update methods return early until it is true and so never walk
  // half-filled arrays.
  initialized = true;
}

// The name uses the count before the role is appended, so the number equals its index in
// m_RoleArray. With 12 roles present the new one is Role_0012 at index 12, and ShowRoleArrayMax
// becomes 13, replacing any lower limit set before.
Role_3d_base* Role_Manager::AddRole3dBase() {
  if (!m_RolePool) m_RolePool = MakePool("m_RolePool", true);
  auto* go = engine::GameObject::Create(Numbered("Role_", RoleArrayCount(), 4));
  go->setLayer(m_RolePool->layer());
  go->transform()->SetParent(m_RolePool->transform(), false);
  auto* role = go->AddComponent<Role_3d_base>();
  role->SetDefault(eRole_Kind_Role);
  m_RoleArray.emplace_back(role);
  ShowRoleArrayMax = RoleArrayCount();
  return role;
}

// Appends a display to m_PicRoleShow and ties it to no role. Its position in that array is the
// aPicIdx that SetManPicShowToRole and Get_ManPic_Role_Show expect.
ManPic_Role_Show* Role_Manager::CreateManPicShow() {
  if (!m_PicRoleShowPool) m_PicRoleShowPool = MakePool("m_PicRoleShowPool", false);
  auto* go = engine::GameObject::Create("ManPic_Role_Show");
  go->transform()->SetParent(m_PicRoleShowPool->transform(), false);
  go->setLayer(m_PicRoleShowPool->layer());
  auto* show = go->AddComponent<ManPic_Role_Show>();
  show->Initialize(eRole_Kind_Role, nullptr);
  m_PicRoleShow.emplace_back(show);
  return show;
}

// Returns false and changes nothing when the role is missing, the display index is out of range or
// the slot is empty.
bool Role_Manager::SetManPicShowToRole(int32_t aRoleIdx, int32_t aPicIdx) {
  Role_3d_base* role = GetRole(aRoleIdx);
  if (!role || !InRange(aPicIdx, PicRoleShowCount())) return false;
  ManPic_Role_Show* show = m_PicRoleShow[static_cast<size_t>(aPicIdx)].get();
  if (!show) return false;
  role->SetManPicShow(show, aRoleIdx);
  return true;
}

// Moves only the roles between the old and the new limit. Going from 5 to 8 shows roles 5, 6 and
// 7; going from 8 to 5 hides the same three. The limit is capped at the number of roles, so a
// large value means all of them.
void Role_Manager::SetShowRoleArrayMax(int32_t aValue) {
  const int32_t old = ShowRoleArrayMax;
  const int32_t now = std::min(RoleArrayCount(), aValue);
  ShowRoleArrayMax = now;
  for (int32_t i = old; i < now; ++i)
    if (Role_3d_base* r = GetRole(i)) Role_NoSee_Set(r, true);
  // The start is clamped to 0 so that a negative limit hides from the first role on.
  for (int32_t i = std::max(now, 0); i < old; ++i) {
    if (Role_3d_base* r = GetRole(i)) Role_NoSee_Set(r, false);
    // Display i is taken to belong to role i. Callers of SetManPicShowToRole need to pair equal
    // indexes for this to release the hidden role's own layers.
    if (InRange(i, PicRoleShowCount()))
      if (auto* s = m_PicRoleShow[static_cast<size_t>(i)].get()) s->CleanManPic();
  }
}

// The flags belong to the class, so they are cleared even when no manager exists. Roles, pools and
// displays survive; only the head-up objects are dropped. Both update methods stay idle until
// Initialize runs again.
void Role_Manager::PrepareReload() {
  initialized = false;
  initializzing = false;
  Role_Manager* m = m_Instance;
  if (!m) return;
  for (auto& r : m->m_RoleArray)
    if (auto* role = r.get()) role->SetRoleHUDLua(nullptr);
  for (auto& r : m->m_NpcRoleArray)
    if (auto* role = r.get()) role->SetRoleHUDLua(nullptr);
  for (auto& r : m->m_PetArray)
    if (auto* role = r.get()) role->SetRoleHUDLua(nullptr);
}

void Role_Manager::ClearUnusedManPic() { ManPicFileManager::ClearUnusedManPic(); }
void Role_Manager::ManPicClearAll() { ManPicFileManager::ClearManPic(); }

// Switches the player, NPC and pet pools only. Roles that Role_NoSee_Set has moved under
// m_Role_NoSee are not children of these pools and are not affected.
void Role_Manager::SetActive(bool value) {
  for (auto* pool : {m_RolePool.get(), m_NpcPool.get(), m_PetPool.get()})
    if (pool) pool->SetActive(value);
}

// Applies one uniform scale to players and NPCs. Pets keep the scale they have.
void Role_Manager::ResetRoleScal(float aScale) {
  const glm::vec3 s(aScale, aScale, aScale);
  for (auto& r : m_RoleArray)
    if (auto* role = r.get()) role->transform()->setLocalScale(s);
  for (auto& r : m_NpcRoleArray)
    if (auto* role = r.get()) role->transform()->setLocalScale(s);
}

// ---------------------------------------------------------------- lookup

Role_3d_base* Role_Manager::GetRole(int32_t i) const {
  // Null covers both an index out of range and an empty slot. The forwarding methods below rely on
  // this and do nothing for a role that is not there.
  return InRange(i, RoleArrayCount()) ? m_RoleArray[static_cast<size_t>(i)].get() : nullptr;
}
Role_3d_base* Role_Manager::GetNpc(int32_t i) const {
  return InRange(i, cRolNpceArrayMax) ? m_NpcRoleArray[static_cast<size_t>(i)].get() : nullptr;
}
Role_3d_base* Role_Manager::GetPet(int32_t i) const {
  return InRange(i, cRolPetArrayMax) ? m_PetArray[static_cast<size_t>(i)].get() : nullptr;
}

// Every kind other than eRole_Kind_Role reads the NPC array, so a pet kind with index 3 yields NPC
// 3. Use ByKind where pets must be reached.
Role_3d_base* Role_Manager::RoleOrNpc(int32_t kind, int32_t idx) const {
  return kind == eRole_Kind_Role ? GetRole(idx) : GetNpc(idx);
}

Role_3d_base* Role_Manager::ByKind(int32_t kind, int32_t idx) const {
  switch (kind) {
    case eRole_Kind_Role:
      return GetRole(idx);
    case eRole_Kind_Npc:
      return GetNpc(idx);
    case eRole_Kind_Pet:
      return GetPet(idx);
    default:
      return nullptr;
  }
}

// The index means different things by kind. For players it is a position in the display pool, not
// a role index; for NPCs and pets it is the role's index, and the result is the display that role
// currently holds.
ManPic_Role_Show* Role_Manager::Get_ManPic_Role_Show(int32_t kind, int32_t aPicIdx) const {
  if (kind == eRole_Kind_Role)
    return InRange(aPicIdx, PicRoleShowCount()) ? m_PicRoleShow[static_cast<size_t>(aPicIdx)].get() : nullptr;
  Role_3d_base* r = ByKind(kind, aPicIdx);
  return r ? r->GetManPicShow() : nullptr;
}

// Linear search that returns the first match, or -1. m_ManID starts at 0, so searching for 0 can
// find a role that has not been given an id.
int32_t Role_Manager::GetRoleIdx(int64_t aMainId) const {
  for (int32_t i = 0; i < RoleArrayCount(); ++i)
    if (auto* r = m_RoleArray[static_cast<size_t>(i)].get(); r && r->m_ManID == aMainId) return i;
  return -1;
}

ManPic_Role_Show* Role_Manager::GetTmpRoleShow() const { return m_TempRoleShow.get(); }

engine::Transform* Role_Manager::GetRoleTransform(int32_t kind, int32_t aRoleIdx) const {
  Role_3d_base* r = RoleOrNpc(kind, aRoleIdx);
  return r ? r->transform() : nullptr;
}

int32_t Role_Manager::GetRoleDirection(int32_t kind, int32_t aRoleIdx) const {
  Role_3d_base* r = RoleOrNpc(kind, aRoleIdx);
  return r ? r->m_Dir : 0;
}

engine::Component* Role_Manager::GetNPCEvent(int32_t aNpcIdx) const {
  Role_3d_base* r = GetNpc(aNpcIdx);
  return r ? r->gameObject()->GetComponent<UIEvent>() : nullptr;
}

glm::vec3 Role_Manager::RolePos(int32_t aRoleIdx) const {
  Role_3d_base* r = GetRole(aRoleIdx);
  return r ? r->RolePos() : glm::vec3(0);
}

glm::vec3 Role_Manager::GetRoleScreenPos(int32_t kind, int32_t aRoleIdx) const {
  // An NPC or pet index above 29 gives (1, 1, 1), while a missing role, including one with a
  // negative index, gives the zero vector. Callers can tell the two cases apart.
  if ((kind == eRole_Kind_Npc || kind == eRole_Kind_Pet) && aRoleIdx > 29) return glm::vec3(1);
  Role_3d_base* r = ByKind(kind, aRoleIdx);
  return r ? GetScreenPos(r->RolePos()) : glm::vec3(0);
}

glm::vec3 Role_Manager::GetScreenPos(const glm::vec3& aPos) const {
  engine::Camera* cam = m_MainCamera.get();
  // The camera cached in Awake may be gone by now. The current main camera then serves for this
  // call only and is not stored; without any camera the result is the zero vector.
  if (!cam) cam = engine::Camera::main();
  return cam ? cam->WorldToScreenPoint(aPos) : glm::vec3(0);
}

// ---------------------------------------------------------------- 2D image

void Role_Manager::SetRole2dRawRender(engine::Component* aRawImage) {
  if (auto* r2 = m_Role_2d_base.get(); r2 && aRawImage) r2->SetRawImage(aRawImage);
}
// Returns nothing, despite its name. It hands the image component to m_Role_2d_base exactly as
// SetRole2dRawRender does.
void Role_Manager::GetRole2DPic(engine::Component* aRawImage) {
  if (auto* r2 = m_Role_2d_base.get(); r2 && aRawImage) r2->SetRawImage(aRawImage);
}
void Role_Manager::GetRole2DBackPic(engine::Component* aRawImage) {
  if (auto* r2 = m_Role_2d_base.get(); r2 && aRawImage) r2->SetBackRawImage(aRawImage);
}
void Role_Manager::Draw2DBigHead(engine::Component* aRawImage) {
  if (auto* r2 = m_Role_2d_base.get(); r2 && aRawImage) r2->Draw2DBigHead(aRawImage);
}
void Role_Manager::Draw2DBigHeadBack(engine::Component* aRawImage) {
  if (auto* r2 = m_Role_2d_base.get(); r2 && aRawImage) r2->Draw2DBigHeadBack(aRawImage);
}

// ---------------------------------------------------------------- movement

int32_t Role_Manager::MoveGridCheck(int32_t aRoleIdx, const glm::vec3& aTarget) {
  Role_3d_base* r = GetRole(aRoleIdx);
  if (!r) return 0;
  glm::vec3 goal = aTarget;
  sMapPos cell;
  if (!MapManager::CheckMoveTarget(goal, cell)) return 0;
  return cell == MapManager::WorldToMapGridAbs(r->RolePos()) ? 2 : 1;
}

// Takes map pixels and makes a single attempt with offset 0. Unlike the overload below, it does
// not report whether a walk began.
void Role_Manager::RoleStartMove(int32_t aRoleIdx, uint16_t x, uint16_t y, bool bSend) {
  Role_3d_base* r = GetRole(aRoleIdx);
  if (!r) return;
  glm::vec3 target = MapManager::MapToWorld(x, y);
  sMapPos cell;
  int32_t offset = 0;
  if (!MapManager::CheckMoveTarget(target, cell, offset)) return;
  r->MoveTo(target, cell, MapManager::m_nowMap.Height, bSend);
}

bool Role_Manager::RoleStartMove(int32_t aRoleIdx, glm::vec3& aTarget, bool bSend, bool bFindPathOnce) {
  Role_3d_base* r = GetRole(aRoleIdx);
  if (!r) return false;
  int32_t offset = 0;
  // Retries with a growing offset while it is below 20. This works because a failed MoveTo leaves
  // the role unchanged. aTarget is the caller's own variable and is passed on directly, so any
  // adjustment by CheckMoveTarget carries over to the next attempt and to the caller.
  while (offset < 20) {
    sMapPos cell;
    if (MapManager::CheckMoveTarget(aTarget, cell, offset) && r->MoveTo(aTarget, cell, MapManager::m_nowMap.Height, bSend))
      return true;
    ++offset;
    // With bFindPathOnce the loop ends after the attempt at offset 0, whether the target check or
    // the path search failed.
    if (bFindPathOnce) break;
  }
  return false;
}

void Role_Manager::NpcStartMove(int32_t aNpcIdx, uint16_t x, uint16_t y, bool bSend) {
  Role_3d_base* r = GetNpc(aNpcIdx);
  if (!r) return;
  glm::vec3 target = MapManager::MapToWorld(x, y);
  sMapPos cell;
  int32_t offset = 0;
  if (!MapManager::CheckMoveTarget(target, cell, offset)) return;
  r->MoveTo(target, cell, MapManager::m_nowMap.Height, bSend);
}

void Role_Manager::ClearMovePath(int32_t kind, int32_t aRoleIdx) {
  if (Role_3d_base* r = ByKind(kind, aRoleIdx)) r->ClearMovePath();
}

// Adds one point, in map pixels, to a path built by hand. The usual order is ClearMovePath, then
// AddMovePos for each point, then StartMove; without the clearing step the points join those
// already in the move controller.
void Role_Manager::AddMovePos(int32_t kind, int32_t aRoleIdx, uint16_t x, uint16_t y) {
  if (Role_3d_base* r = ByKind(kind, aRoleIdx)) r->AddMovePos(MapManager::MapToWorld(x, y));
}

void Role_Manager::AddMovePos(int32_t kind, int32_t aRoleIdx, const glm::vec3& aPos) {
  if (Role_3d_base* r = ByKind(kind, aRoleIdx)) r->AddMovePos(aPos);
}

void Role_Manager::StartMove(int32_t kind, int32_t aRoleIdx) {
  Role_3d_base* r = ByKind(kind, aRoleIdx);
  if (!r) return;
  // An NPC or pet already on its way keeps its walk.
  if (kind != eRole_Kind_Role && r->m_goal_pos != glm::vec3(0)) return;
  // A player role gets here even in the middle of a walk. For the other kinds the zero vector in
  // m_goal_pos is what marks a role as standing still.
  r->StartMove();
}

void Role_Manager::ClearNpcMovePath(int32_t aNpcIdx) {
  if (Role_3d_base* r = GetNpc(aNpcIdx)) r->ClearMovePath();
}

void Role_Manager::SetRolePos(int32_t aRoleIdx, uint16_t x, uint16_t y) {
  if (Role_3d_base* r = GetRole(aRoleIdx)) r->SetPos(x, y);
}
void Role_Manager::SetRolePos(int32_t aRoleIdx, const glm::vec3& aPos) {
  if (Role_3d_base* r = GetRole(aRoleIdx)) r->SetPos(aPos);
}
void Role_Manager::NpcSetPos(int32_t aNpcIdx, uint16_t x, uint16_t y) {
  if (Role_3d_base* r = GetNpc(aNpcIdx)) r->SetPos(x, y);
}
void Role_Manager::SetPetPos(int32_t idx, uint16_t x, uint16_t y) {
  if (Role_3d_base* r = GetPet(idx)) r->SetPos(x, y);
}
void Role_Manager::Red3dSetDir(int32_t aRoleIdx, int32_t dir) {
  if (Role_3d_base* r = GetRole(aRoleIdx)) r->Red3dSetDir(dir);
}
void Role_Manager::RoleStopMove(int32_t aRoleIdx, bool bTriggerEvent) {
  if (Role_3d_base* r = GetRole(aRoleIdx)) r->StopMove(bTriggerEvent);
}

void Role_Manager::RoleStopMoveTrigger(int32_t aRoleIdx) {
  // Only index 0, the main role, has any effect. The target flag is closed before the position
  // check runs.
  Role_3d_base* main = aRoleIdx == 0 ? GetRole(0) : nullptr;
  if (!main || !MapManager::HasInstance()) return;
  MapManager* map = MapManager::instance();
  map->CloseTargetPostionFlag();
  map->IsTooNear(main->RolePos());
}

// ---------------------------------------------------------------- hooks

void Role_Manager::RoleMouseClickSet(int32_t kind, int32_t aRoleIdx, lua::Callback aLuaFun) {
  if (Role_3d_base* r = RoleOrNpc(kind, aRoleIdx)) r->aMouseClick = std::move(aLuaFun);
}
void Role_Manager::RoleMouseUpSet(int32_t kind, int32_t aRoleIdx, lua::Callback aLuaFun) {
  if (Role_3d_base* r = RoleOrNpc(kind, aRoleIdx)) r->aMouseUp = std::move(aLuaFun);
}
void Role_Manager::RoleMouseDragSet(int32_t kind, int32_t aRoleIdx, lua::Callback aLuaFun) {
  if (Role_3d_base* r = RoleOrNpc(kind, aRoleIdx)) r->aMouseDrag = std::move(aLuaFun);
}
void Role_Manager::SetStopMoveCallBack(int32_t kind, int32_t aRoleIdx, lua::Callback aLuaFun) {
  if (Role_3d_base* r = RoleOrNpc(kind, aRoleIdx)) r->m_StopMoveCallBack = std::move(aLuaFun);
}

void Role_Manager::SetCameraRole(int32_t kind, int32_t aRoleIdx) {
  if (Role_3d_base* r = RoleOrNpc(kind, aRoleIdx)) MapManager::instance()->SetCameraFocusRole(r);
}

void Role_Manager::ClearRole(int32_t aRoleIdx) {
  if (Role_3d_base* r = GetRole(aRoleIdx)) r->ClearRole();
}

void Role_Manager::SetRoleFakeId(int32_t kind, int32_t aRoleIdx, int32_t aFakeId) {
  if (Role_3d_base* r = RoleOrNpc(kind, aRoleIdx)) r->SetFakeId(aFakeId);
}

// Shows or hides a role by moving it under another parent: the pool of its kind, or m_Role_NoSee.
// Without a target object, such as when m_Role_NoSee is unset or the kind is unknown, the role
// stays where it is.
void Role_Manager::Role_NoSee_Set(Role_3d_base* aRole, bool bSee) {
  if (!aRole) return;
  engine::GameObject* target = nullptr;
  if (bSee) {
    switch (aRole->m_Role_Kind) {
      case eRole_Kind_Role:
        target = m_RolePool.get();
        break;
      case eRole_Kind_Npc:
        target = m_NpcPool.get();
        break;
      case eRole_Kind_Pet:
        target = m_PetPool.get();
        break;
      default:
        break;
    }
  } else {
    target = m_Role_NoSee.get();
  }
  if (!target) return;
  aRole->transform()->SetParent(target->transform(), true);
  // Only the role's own layer is compared. When it already matches, the walk through all its
  // children is skipped.
  if (aRole->gameObject()->layer() != target->layer())
    LuaHelper::SetLayerRecursively(aRole->transform(), target->layer());
}

void Role_Manager::Texture2DFillZero(engine::Texture* aText) {
  // The pixels are written directly in memory, so a texture that is not readable is left as it is.
  if (!aText || !aText->isReadable()) return;
  auto px = aText->pixels();
  std::fill(px.begin(), px.end(), uint8_t{0});
  aText->MarkAllDirty();
  aText->Apply();
}

// ---------------------------------------------------------------- updates

void Role_Manager::Role_Manager_Update(bool forceUpdate) {
  if (!initialized) return;
  const double start = engine::Time::realtimeSinceStartup();
  const double budget = roleUpdateCostLimit;
  if (Role_3d_base* main = GetRole(cRoleMain); main && main->initialized) main->ShowRole3d();
  // A forced update restarts at the first role after the kept ones and ignores the budget, so one
  // call covers the whole range.
  if (forceUpdate) roleUpdateIndex = cRoleKeep;
  while (roleUpdateIndex < ShowRoleArrayMax) {
    Role_3d_base* r = GetRole(roleUpdateIndex);
    // Advanced before any of the skips and before the break, so no role can stall the loop. If the
    // budget runs out after role 17, the next call begins with role 18.
    ++roleUpdateIndex;
    if (!r || r->m_ManID <= 0 || !InShowRect(r->RolePos())) continue;
    if (!r->initialized) continue;
    r->ShowRole3d();
    // Checked only after a redraw, so skipped roles cost no clock reading and at least one
    // eligible role is drawn per call, even with a budget of 0.
    if (!forceUpdate && engine::Time::realtimeSinceStartup() - start > budget) break;
  }
  // Starts a new round once the end is reached. It also covers a limit that was lowered below the
  // saved index.
  if (roleUpdateIndex >= ShowRoleArrayMax) roleUpdateIndex = cRoleKeep;
  for (auto& slot : m_NpcRoleArray)
    if (auto* r = slot.get(); r && r->initialized && InShowRect(r->RolePos())) r->ShowRole3d();
  for (auto& slot : m_PetArray)
    if (auto* r = slot.get(); r && r->initialized && InShowRect(r->RolePos())) r->ShowRole3d();
}

// Applies neither the show rectangle nor a time budget, so roles out of sight keep walking and
// arrive on time. AddRole3dBase may reallocate m_RoleArray during a step, which would invalidate
// iterators; the size is read again each turn, so a role added meanwhile is visited in the same
// pass.
void Role_Manager::Role_Manager_Moving_Update() {
  if (!initialized) return;
  // Index loops: a walking step may call scripts that add roles.
  for (size_t i = 0; i < m_RoleArray.size(); ++i)
    if (auto* r = m_RoleArray[i].get(); r && r->initialized && r->m_ManID > 0) r->Moving();
  // A plain range loop is enough here, because the NPC and pet arrays are filled in place and do
  // not grow.
  for (auto& slot : m_NpcRoleArray)
    if (auto* r = slot.get(); r && r->initialized && r->m_ManID > 0) r->Moving();
  for (auto& slot : m_PetArray)
    if (auto* r = slot.get(); r && r->initialized && r->m_ManID > 0) r->Moving();
}

}  // namespace orv
