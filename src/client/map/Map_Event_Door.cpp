// SPDX-License-Identifier: MIT
#include "client/map/Map_Event_Door.h"

#include <cstdio>

#include "client/map/MapManager.h"
#include "client/map/MapWallPaper.h"
#include "client/map/MapRoleLink.h"
#include "client/packing/RMSGlobal.h"
#include "client/resources/OrvResource.h"
#include "client/story/Event_Data.h"
#include "client/ui/UIEvent.h"
#include "engine/core/Log.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"

namespace orv {

// Shows, animates and tests the doors of the current map with a fixed pool of sprite renderers.
// Initialize has to run first, since it makes the pool and loads the frames. LoadMapDoor then
// clears the old doors, fills slots from the front with the matching change points and keeps the
// tables, which UpdateDoor and IsTooNear read again through the column stored in each slot.
// UpdateDoor steps the visible doors and wires their buttons, and IsTooNear tests a point against
// the doors in slot order.
std::string Map_Event_Door::DoorFrameName(int32_t k, int32_t j) {
  static const char* const kLook[cEventDoorKind] = {"TP-blue", "TP-yallow", "TP-red"};
  char buf[64];
  // The frame number j fills both fields, so k = 0 and j = 3 give "TP-blue003_03"; k must be 0 to
  // 2 because it indexes kLook unchecked.
  std::snprintf(buf, sizeof buf, "%s%03d_%02d", kLook[k], j, j);
  return buf;
}

void Map_Event_Door::Initialize() {
  if (m_Initialized) return;
  m_Initialized = true;
  m_AniPic.clear();
  for (int32_t i = 0; i < cAniPicCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "BaseAniPic_%02d", i);
    engine::GameObject* go = engine::GameObject::Create(name);
    go->setLayer(gameObject()->layer());
    go->transform()->SetParent(transform(), false);
    m_AniPic.emplace_back(go->AddComponent<engine::SpriteRenderer>());
    m_DoorInfo[static_cast<size_t>(i)] = {};
  }
  const std::string bundle = RMSGlobal::GetMapABDir(cAniPicAbName);
  // Frames are appended in the order j = 1 to 6, so frame j lands at index j - 1 as long as each
  // load gives an asset.
  for (int32_t k = 0; k < cEventDoorKind; ++k)
    for (int32_t j = 1; j <= cDoorFrame; ++j) LoadDoorSpiteTexture(k, OrvResource::LoadResImmediately(DoorFrameName(k, j), bundle));
}

void Map_Event_Door::LoadDoorSpiteTexture(int32_t k, const std::shared_ptr<engine::Object>& asset) {
  // A missing asset adds nothing and later frames move down one index, whereas an asset that is
  // not a picture still takes up its place.
  if (k < 0 || k >= cEventDoorKind || !asset) return;
  m_DoorSprite[static_cast<size_t>(k)].push_back(MapWallPaper::PictureOf(asset));  // not a picture: an empty frame
}

void Map_Event_Door::InitializeLuaAdapter(lua::Callback portalEventCheck, lua::Callback updateTransferButton,
                                          lua::Callback clearTransferButton) {
  luaAdapter.portalEventCheck = std::move(portalEventCheck);
  luaAdapter.updateTransferButton = std::move(updateTransferButton);
  luaAdapter.clearTransferButton = std::move(clearTransferButton);
}

engine::SpriteRenderer* Map_Event_Door::AniPic(int32_t i) const {
  if (i < 0 || i >= static_cast<int32_t>(m_AniPic.size())) return nullptr;
  return m_AniPic[static_cast<size_t>(i)].get();
}

// Rows used in this class: 0 is matched with the door map id, 1 and 2 give the position, 5 the
// event slot, 6 the look, and 7 is passed to the script. Without tables each reads as 0.
int32_t Map_Event_Door::ChangePoint(int32_t row, int32_t column) const {
  return m_Tables ? m_Tables->ChangePoint(row, column) : 0;
}

void Map_Event_Door::ClearDoor() {
  for (int32_t i = 0; i < m_DoorCount && i < cAniPicCount; ++i) {
    if (auto* r = AniPic(i)) r->setSprite(nullptr);
    m_DoorInfo[static_cast<size_t>(i)] = {};
    m_Button[static_cast<size_t>(i)] = nullptr;
  }
  if (luaAdapter.clearTransferButton) luaAdapter.clearTransferButton.Invoke();
  m_DoorCount = 0;
}

void Map_Event_Door::LoadMapDoor(int32_t aMapId) { LoadMapDoor(aMapId, Event_Data::tables()); }

void Map_Event_Door::LoadMapDoor(int32_t aMapId, const EventTables& tables) {
  // Must come before the count grows again: ClearDoor uses the old m_DoorCount to know which slots
  // to empty.
  ClearDoor();
  // Only the address is kept, so the tables have to live as long as the doors placed from them.
  m_Tables = &tables;
  const float H = static_cast<float>(MapManager::m_nowMap.Height);
  for (int32_t c = 0; c <= tables.ChangePoint_array_count; ++c) {
    if (ChangePoint(0, c) != aMapId) continue;
    // The second test covers a pool that Initialize has not made yet: its size is 0, so no door is
    // placed.
    if (m_DoorCount >= cAniPicCount || m_DoorCount >= static_cast<int32_t>(m_AniPic.size())) {
      engine::Log::Warning("LoadMapDoor more doors than " + std::to_string(cAniPicCount) +
                           ", map: " + std::to_string(aMapId));
      break;
    }
    const int32_t varw1 = ChangePoint(6, c);
    const int32_t look = varw1 >= 0 && varw1 <= 2 ? varw1 : 0;
    const float X = static_cast<float>(ChangePoint(1, c)), Y = static_cast<float>(ChangePoint(2, c));
    // Depth falls as the row grows: with H = 1000, Y = 10 gives 1.1 * 620 / 1000 = 0.682 and Y =
    // 20 gives 0.33. A height of 0 would divide by zero, so z is then 0.
    const float z = H != 0 ? 1.1f * ((H + 40 - 32 * Y) - 100) / H : 0.0f;
    if (auto* r = AniPic(m_DoorCount))
      r->transform()->setLocalPosition(glm::vec3((32 * X + 30) * 0.01f, (40 - 32 * Y) * 0.01f, z));
    m_DoorInfo[static_cast<size_t>(m_DoorCount)] = {c, look, 0, {}};
    ++m_DoorCount;
  }
}

void Map_Event_Door::UpdateDoor() {
  if (!MapManager::HasInstance()) return;
  const MapManager& m = *MapManager::instance();
  for (int32_t i = 0; i < m_DoorCount; ++i) {
    engine::SpriteRenderer* r = AniPic(i);
    if (!r) continue;
    const glm::vec3 pos = r->transform()->position();
    if (pos.x < m.m_Show_Left || pos.x > m.m_Show_Right || pos.y < m.m_Show_Top || pos.y > m.m_Show_Bottom) continue;
    sDoorInfo& info = m_DoorInfo[static_cast<size_t>(i)];
    const auto& frames = m_DoorSprite[static_cast<size_t>(info.PicKind)];
    // The step comes before the draw, so a new door with six frames shows indices 1, 2, 3, 4, 5,
    // 0; with no frames the index stays 0 and the sprite is cleared.
    info.PicFrame += 1;
    if (info.PicFrame >= static_cast<int32_t>(frames.size())) info.PicFrame = 0;
    r->setSprite(frames.empty() ? nullptr : frames[static_cast<size_t>(info.PicFrame)]);
    if (!luaAdapter.updateTransferButton) continue;
    const auto results = luaAdapter.updateTransferButton.InvokeResults(
        {lua::Value(i), lua::Value(static_cast<engine::Object*>(r->transform())), lua::Value(ChangePoint(7, info.EventIdx))});
    if (!results || results->empty()) continue;
    auto* button = results->front().asObject<engine::GameObject>();
    if (!button) continue;
    auto* hub = button->GetComponent<UIEvent>();
    if (!hub) continue;
    auto& remembered = m_Button[static_cast<size_t>(i)];
    // The scale is read only when the script answers a different button than last time for this
    // slot.
    if (remembered.get() != button) {
      remembered = button;
      m_ButtonScale[static_cast<size_t>(i)] = button->transform()->localScale();
    }
    const glm::vec3 scale = m_ButtonScale[static_cast<size_t>(i)];
    const glm::vec3 doorPos = pos;
    // The listeners run later, when the button may be gone, so they hold a handle and test it
    // before use.
    engine::Handle<engine::GameObject> target(button);
    hub->ClearListener();
    hub->SetListener(EventTriggerType::PointerDown, [target](UIEvent&) {
      if (target) target->transform()->setLocalScale(glm::vec3(0.96f, 0.96f, 1.0f));
    });
    hub->SetListener(EventTriggerType::PointerUp, [target, scale](UIEvent&) {
      if (target) target->transform()->setLocalScale(scale);
    });
    hub->SetListener(EventTriggerType::PointerClick, [doorPos](UIEvent&) {
      // The goal lies inside the band IsTooNear accepts: for a door at y = -2.8 it is -3.4, and
      // the band runs from -3.9 to -3.25.
      glm::vec3 goal = doorPos - glm::vec3(0, 0.6f, 0);
      if (MapRoleLink::Get().RoleStartMove) MapRoleLink::Get().RoleStartMove(0, goal, true, true);
    });
  }
}

bool Map_Event_Door::IsTooNear(const glm::vec3& aPos) {
  for (int32_t i = 0; i < m_DoorCount; ++i) {
    engine::SpriteRenderer* r = AniPic(i);
    if (!r) continue;
    const glm::vec3 d = r->transform()->position();
    if (d.x - 0.4f <= aPos.x && aPos.x <= d.x + 0.4f && d.y - 1.1f <= aPos.y && aPos.y <= d.y - 0.45f) {
      // The slot is cut to 16 bits before it is reported, so -1 would reach the script as 65535.
      const int32_t slot = ChangePoint(5, m_DoorInfo[static_cast<size_t>(i)].EventIdx);
      if (luaAdapter.portalEventCheck) luaAdapter.portalEventCheck.Invoke({lua::Value(static_cast<int>(static_cast<uint16_t>(slot)))});
      return true;
    }
  }
  return false;
}

}  // namespace orv
