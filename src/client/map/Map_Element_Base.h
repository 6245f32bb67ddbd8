// SPDX-License-Identifier: MIT
// One animated map element: its list line, its info file (one entry per
// frame), its frames (requested when the element first comes near the view)
// and its placement and depth against the roles.
//
// Info file ("<AniName>.bytes", little-endian): a frame count n (uint8), then
// per frame a name (uint8 byte count, UTF-8), XOffSet, YOffSet, SortAdd
// (int32), DrawFlag (uint32), ARGB (int32). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/map/MapRecords.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace orv::engine {
class Object;
class Sprite;
class SpriteRenderer;
}  // namespace orv::engine

namespace orv {

class DataReader;

class Map_Element_Base final : public engine::Component {
  ORV_COMPONENT(Map_Element_Base)

 public:
  enum class eEleLoadState : int32_t { None = 0, Loading = 1, LoadOver = 2 };

  // Reads an info file. Throws (DataReader::EndOfStream) for data cut short;
  // `out` is only replaced by a whole file.
  static void ReadElementInfo(DataReader& reader, std::vector<sElementInfo>& out);

  void LoadElementData(const std::string& MapId, const sMapElement& aData);
  // The info file arrived.
  void SetElementInfo(std::vector<sElementInfo> info);
  void ReSetElementInfo(int32_t FrameCount, int32_t Lv, int32_t ShiftX, int32_t ShiftY, int32_t Flag);
  void SetElementPos(const sMapData& anowMap, float aMapRotio, float aMapPosZ);
  void ClearInfo();
  void LoadEleTexture();
  void UpdateElement();
  // One frame arrived (slot i).
  void OnFrame(int32_t i, const std::shared_ptr<engine::Object>& asset);

  engine::Handle<engine::SpriteRenderer> m_ElementRenderer;
  sMapElement m_MapElement;
  std::vector<sElementInfo> m_EleInfo;
  std::vector<std::shared_ptr<engine::Sprite>> m_Element_sprites;
  bool bLoadTexture = false;
  eEleLoadState m_LoadState = eEleLoadState::None;
  std::string m_MapId;
  glm::vec3 m_Add_Pos{0};
  float m_Ele_Width = 0, m_Ele_Height = 0;  // [Unit: pixels]
  int32_t m_LoadCount = 0;
  // Bumped by ClearInfo so answers for the previous map are told apart.
  uint32_t m_Generation = 0;

 private:
  void ShowFrame(int32_t frame);
};

}  // namespace orv
