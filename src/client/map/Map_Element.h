// SPDX-License-Identifier: MIT
// A map's animated elements: the element list ("Map_Elememt_<id>.Map", one
// "AniName,x,y,Level,StartFrame,Flag" per line), a pool of Map_Element_Base
// objects reused across maps, frames loaded only when an element comes into
// the draw rectangle (or all at once with m_LoadFirst), and the animation
// step on the map manager's 150 ms timer.
//
// Within one list the animation flags carry forward: from the first line
// whose Flag has bit 0 on, every later line is animated; from the first with
// bits 0 and 1, every later line loops. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/map/MapRecords.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace orv::engine {
class Material;
class Object;
}  // namespace orv::engine

namespace orv {

class Map_Element_Base;

class Map_Element final : public engine::Component {
  ORV_COMPONENT(Map_Element)

 public:
  enum class eEleLoadStep : int32_t { EleLoadStep_Start = 1, EleLoadStep_Wait = 2, EleLoadStep_Done = 3 };

  static inline const std::string cRes_Map_Data_Path = "Map_Elememt_{0}.Map";
  static inline const std::string cMap_Ele_Name = "m_Element_{0:000}";
  static inline const std::string cMap_Ele_List_AB = "map_data";
  static inline const std::string cShaderBassadd = "ShaderBaseAdd";

  // Parses an element list into records with the carried-forward flags. A
  // line with fewer than six fields or a field that is no number is logged
  // and left out; the other lines stay.
  static std::vector<sMapElement> ParseElementList(const std::string& text);

  void Initialize();
  void LoadElemet(const std::string& aMapID, bool bLoadFirst);
  // The element list arrived (nullptr: absent).
  void SetElementList(const std::string& name, const std::shared_ptr<engine::Object>& asset);
  void UpdateMapEle();
  bool bloading() const { return m_LoadStep != eEleLoadStep::EleLoadStep_Done; }
  void ReSetElement(int32_t Index, int32_t FrameCount, int32_t Lv, int32_t ShiftX, int32_t ShiftY, int32_t Flag);
  glm::vec3 GetElementPos(int32_t Index) const;
  Map_Element_Base* Element(int32_t index) const;

  static const std::shared_ptr<engine::Material>& ShaderBaseAdd();
  static inline bool initialized = false;

  bool m_LoadFirst = true;
  eEleLoadStep m_LoadStep = eEleLoadStep::EleLoadStep_Done;
  std::string m_MapiID;
  int32_t m_EleCount = 0;
  std::vector<engine::Handle<Map_Element_Base>> m_Map_Element;
  engine::Handle<engine::GameObject> m_ElePool;

  void OnDestroy() override;

 private:
  Map_Element_Base* GetFreeEle();
  bool InDrawRect(const sMapElement& e) const;
};

}  // namespace orv
