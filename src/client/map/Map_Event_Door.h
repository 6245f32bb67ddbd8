// SPDX-License-Identifier: MIT
// The event doors of the current map: up to 30 animated portal markers at
// the change points (story tables) whose scene is the map's door id, in one
// of three looks of six frames each. Every 150 ms the doors inside the show
// rectangle step their frame and offer the script a transfer button
// (`updateTransferButton`); a button it answers gets its pointer down, up
// and click entries rebound here (press scale, release scale, walk the main
// role to just below the door). IsTooNear reports a stop at a door to the
// script (`portalEventCheck`). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/map/MapRecords.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "luabind/Callback.h"

namespace orv::engine {
class Object;
class Sprite;
class SpriteRenderer;
}  // namespace orv::engine

namespace orv {

class EventTables;

class Map_Event_Door final : public engine::Component {
  ORV_COMPONENT(Map_Event_Door)

 public:
  static constexpr int32_t cAniPicCount = 30;
  static constexpr int32_t cEventDoorKind = 3;
  static constexpr int32_t cDoorFrame = 6;
  static inline const std::string cAniPicAbName = "door";
  static inline const std::array<std::string, 3> m_ManDataPath = {"TP-blue{0:000}_{0:00}", "TP-yallow{0:000}_{0:00}",
                                                                   "TP-red{0:000}_{0:00}"};
  // Frame j (1..6) of look k: "TP-blue001_01".
  static std::string DoorFrameName(int32_t k, int32_t j);

  struct LuaAdapter {
    lua::Callback portalEventCheck, updateTransferButton, clearTransferButton;
  };

  void Initialize();
  void InitializeLuaAdapter(lua::Callback portalEventCheck, lua::Callback updateTransferButton,
                            lua::Callback clearTransferButton);
  // Places the doors of the change points whose scene is aMapId (the story
  // tables of Event_Data, or the given ones).
  void LoadMapDoor(int32_t aMapId);
  void LoadMapDoor(int32_t aMapId, const EventTables& tables);
  void UpdateDoor();
  bool IsTooNear(const glm::vec3& aPos);
  // One door frame arrived for look k.
  void LoadDoorSpiteTexture(int32_t k, const std::shared_ptr<engine::Object>& asset);
  void ClearDoor();

  int32_t DoorCount() const { return m_DoorCount; }
  engine::SpriteRenderer* AniPic(int32_t i) const;
  const sDoorInfo& DoorInfo(int32_t i) const { return m_DoorInfo[static_cast<size_t>(i)]; }

  std::vector<engine::Handle<engine::SpriteRenderer>> m_AniPic;
  std::array<sDoorInfo, cAniPicCount> m_DoorInfo{};
  std::array<std::vector<std::shared_ptr<engine::Sprite>>, cEventDoorKind> m_DoorSprite;
  int32_t m_DoorCount = 0;
  LuaAdapter luaAdapter;

 private:
  int32_t ChangePoint(int32_t row, int32_t column) const;
  // The button last answered for each door and its scale before any press:
  // a press that is still held at the next step must not become the scale.
  std::array<engine::Handle<engine::GameObject>, cAniPicCount> m_Button;
  std::array<glm::vec3, cAniPicCount> m_ButtonScale{};
  // The tables the doors were placed from (Event_Data's unless given).
  const EventTables* m_Tables = nullptr;
  bool m_Initialized = false;
};

}  // namespace orv
