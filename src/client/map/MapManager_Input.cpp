// SPDX-License-Identifier: MIT
// MapManager: click to move with the target marker, the pointer routing to
// the room hooks and the scripts, and what passes on to the elements, doors
// and the main role.
#include "client/map/MapManager.h"
#include "client/map/MapRoleLink.h"
#include "client/map/Map_Element.h"
#include "client/map/Map_Event_Door.h"
#include "client/map/RoomManager.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Camera.h"
#include "engine/platform/Input.h"

namespace orv {

// Turns pointer events into role moves and script callbacks, and passes small requests on to the
// map's elements, door and main role. A click is offered to the room first, then converted through
// the main camera to a world point, and RoleMoveTo shows the target marker only if the role side
// accepts the move. Press, release and drag also go to the room first and reach the script
// callback only when it declines. Where a part or link function is absent, the call does nothing
// or returns false or zero.
bool MapManager::RoleMoveTo(glm::vec3& aGol) {
  if (!MapRoleLink::Get().RoleStartMove || !MapRoleLink::Get().RoleStartMove(0, aGol, true, true)) return false;
  ShowTargetPostionFlag(aGol);
  return true;
}

// Leaves the marker where it is, even for index 0, unlike RoleMoveTo.
bool MapManager::RoleMoveToByIdx(int32_t idx, glm::vec3& aGol) {
  return MapRoleLink::Get().RoleStartMove && MapRoleLink::Get().RoleStartMove(idx, aGol, true, true);
}

void MapManager::DoMouseClick() { instance()->OnMouseClick(); }

// Returns true only when a move has started. A click taken by the room returns false just like one
// without a main role or camera, so the result does not tell these apart.
bool MapManager::OnMouseClick() {
  if (RoomManagerInstance && RoomManagerInstance->OnMouseEvent(RoomManager::PointerEvent::Click)) return false;
  if (!m_Role_3d_base) return false;
  engine::Camera* cam = MainCamera();
  if (!cam) return false;
  const glm::vec2 screen = engine::Input::mousePosition();
  glm::vec3 point = cam->ScreenToWorldPoint(glm::vec3(screen, 0));
  // The goal must lie on the z = 0 plane, whatever depth the camera conversion gives.
  point.z = 0;
  return RoleMoveTo(point);
}

void MapManager::ShowTargetPostionFlag(const glm::vec3& aGol) {
  engine::GameObject* flag = TargetPositionFlag.get();
  if (!flag) return;
  glm::vec2 f(0);
  // The role's correction shifts only the drawn marker, not the goal: goal (3, -2) with correction
  // (0, 0.5) puts the marker at (3, -1.5, 0.9).
  if (m_Role_3d_base && MapRoleLink::Get().TargetFixPox) f = MapRoleLink::Get().TargetFixPox(m_Role_3d_base.get());
  flag->transform()->setPosition(glm::vec3(aGol.x + f.x, aGol.y + f.y, 0.9f));
  flag->SetActive(true);
}

void MapManager::CloseTargetPostionFlag() {
  if (engine::GameObject* flag = TargetPositionFlag.get(); flag && flag->activeSelf()) flag->SetActive(false);
}

bool MapManager::TargetPositionFlagActive() const {
  const engine::GameObject* flag = TargetPositionFlag.get();
  return flag && flag->activeSelf();
}

void MapManager::LoadTargetPositionFlag(const std::shared_ptr<engine::Object>& asset) {
  // The asset may be a template or a plain game object, and each is instantiated its own way. A
  // null asset or another type fails both casts and leaves the marker unset, which its users test
  // for.
  auto* tmpl = dynamic_cast<const engine::ObjectTemplate*>(asset.get());
  engine::GameObject* go = nullptr;
  if (tmpl) {
    go = tmpl->Instantiate(transform());
  } else if (auto* original = dynamic_cast<const engine::GameObject*>(asset.get())) {
    go = engine::Engine::Get().Instantiate(original, transform());
  }
  if (!go) return;
  go->transform()->SetParent(transform(), true);
  // Stays hidden until ShowTargetPostionFlag places it.
  go->SetActive(false);
  TargetPositionFlag = go;
}

void MapManager::SetMouseDown(lua::Callback f) { instance()->aMouseDown = std::move(f); }
void MapManager::SetMouseUp(lua::Callback f) { instance()->aMouseUp = std::move(f); }
void MapManager::SetMouseDrag(lua::Callback f) { instance()->aMouseDrag = std::move(f); }

void MapManager::DoMouseDown() {
  // Set before the room is asked, so a press the room consumes still gets its release from
  // OnApplicationFocus.
  m_IsMouseDown = true;
  const bool consumed = RoomManagerInstance && RoomManagerInstance->OnMouseEvent(RoomManager::PointerEvent::Down);
  if (!consumed && aMouseDown) aMouseDown.Invoke();
}

void MapManager::DoMouseUp() {
  m_IsMouseDown = false;
  const bool consumed = RoomManagerInstance && RoomManagerInstance->OnMouseEvent(RoomManager::PointerEvent::Up);
  if (!consumed && aMouseUp) aMouseUp.Invoke();
}

void MapManager::DoMouseDrag() {
  // A drag the room takes ends here and keeps the marker; otherwise the marker is hidden after the
  // script callback.
  if (RoomManagerInstance && RoomManagerInstance->OnMouseEvent(RoomManager::PointerEvent::Drag)) return;
  if (aMouseDrag) aMouseDrag.Invoke();
  CloseTargetPostionFlag();
}

void MapManager::SetRolePos(int32_t /*aMapId*/, uint16_t x, uint16_t y) {
  MapManager* m = instance();
  if (m->m_Role_3d_base && MapRoleLink::Get().SetPos) MapRoleLink::Get().SetPos(m->m_Role_3d_base.get(), x, y);
}

// Zero also stands for a missing role or link, so it cannot be told from a goal at the origin.
glm::vec3 MapManager::GetFindPathGoal() const {
  if (m_Role_3d_base && MapRoleLink::Get().GetFindPathGoal) return MapRoleLink::Get().GetFindPathGoal(m_Role_3d_base.get());
  return glm::vec3(0);
}

bool MapManager::IsTooNear(const glm::vec3& aPos) { return m_MapEventDoor && m_MapEventDoor->IsTooNear(aPos); }

void MapManager::SetEventDoorActive(bool active) {
  if (m_MapEventDoor) m_MapEventDoor->gameObject()->SetActive(active);
}

void MapManager::ReSetElement(int32_t Index, int32_t FrameCount, int32_t Lv, int32_t ShiftX, int32_t ShiftY,
                              int32_t Flag) {
  if (m_MapElement) m_MapElement->ReSetElement(Index, FrameCount, Lv, ShiftX, ShiftY, Flag);
}

glm::vec3 MapManager::GetElementPos(int32_t Index) const {
  return m_MapElement ? m_MapElement->GetElementPos(Index) : glm::vec3(0);
}

std::string MapManager::GetMapLoackName() { return MapID.empty() ? std::string() : cRes_LockName + MapID; }

}  // namespace orv
