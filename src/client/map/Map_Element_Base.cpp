// SPDX-License-Identifier: MIT
#include "client/map/Map_Element_Base.h"

#include "client/map/MapManager.h"
#include "client/map/MapWallPaper.h"
#include "client/map/Map_Element.h"
#include "client/net/DataReader.h"
#include "client/packing/RMSGlobal.h"
#include "client/resources/OrvResource.h"
#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"

namespace orv {

namespace {
using engine::Log;
}  // namespace

// Runs one pooled element: reads its frame table, loads the frame pictures, places it and steps
// its animation. LoadElementData must come first; its answer passes through ReadElementInfo, which
// fills the caller's list only if the whole table was read, to SetElementInfo. UpdateElement then
// starts the picture load once and moves the frame on, while OnFrame collects the answers.
// ClearInfo readies the object for another element by raising m_Generation, which makes answers to
// earlier requests void.
void Map_Element_Base::ReadElementInfo(DataReader& reader, std::vector<sElementInfo>& out) {
  std::vector<sElementInfo> info;
  const int n = reader.ReadByte();
  info.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    sElementInfo e;
    const int len = reader.ReadByte();
    const std::vector<uint8_t> name = reader.ReadBytes(len);
    // A short read is treated as the end of the data; going on would take the numbers that follow
    // from the wrong place.
    if (static_cast<int>(name.size()) != len) throw DataReader::EndOfStream();
    e.EleName.assign(name.begin(), name.end());
    e.XOffSet = reader.ReadInt32();
    e.YOffSet = reader.ReadInt32();
    e.SortAdd = reader.ReadInt32();
    e.DrawFlag = reader.ReadUInt32();
    e.ARGB = reader.ReadInt32();
    info.push_back(std::move(e));
  }
  out = std::move(info);
}

void Map_Element_Base::LoadElementData(const std::string& MapId, const sMapElement& aData) {
  // A pooled object keeps its renderer between elements, so this lookup is needed only the first
  // time.
  if (!m_ElementRenderer) {
    auto* r = gameObject()->GetComponent<engine::SpriteRenderer>();
    m_ElementRenderer = r ? r : gameObject()->AddComponent<engine::SpriteRenderer>();
  }
  m_MapId = MapId;
  m_MapElement = aData;
  m_EleInfo.clear();
  engine::Handle<Map_Element_Base> self(this);
  // A handle alone is not enough, as the pooled object outlives the element it shows. A request
  // made at generation 4 is ignored once ClearInfo has made it 5.
  const uint32_t generation = m_Generation;
  OrvResource::LoadDataByAB(aData.AniName + ".bytes", RMSGlobal::GetMapABDir(Map_Element::cMap_Ele_List_AB),
                            [self, generation](const std::string& name, DataReader& reader) {
                              if (!self || self->m_Generation != generation) return;
                              std::vector<sElementInfo> info;
                              try {
                                ReadElementInfo(reader, info);
                              } catch (const std::exception& e) {
                                Log::Error("ReadElementInfo Error, file: " + name + " " + e.what());
                                // The frame table stays empty, so LoadEleTexture has nothing to
                                // request and the element shows no picture.
                                return;
                              }
                              self->SetElementInfo(std::move(info));
                            });
}

void Map_Element_Base::SetElementInfo(std::vector<sElementInfo> info) {
  m_EleInfo = std::move(info);
  if (m_EleInfo.empty() || !m_ElementRenderer) return;
  // The first frame's flag decides for the whole element. The shared material may not have arrived
  // yet, in which case the plain one is used. Setting a plain one also matters for reuse, since
  // the renderer may still hold the shared material from its last element.
  if (m_EleInfo.front().DrawFlag == 2 && Map_Element::ShaderBaseAdd())
    m_ElementRenderer->setMaterial(Map_Element::ShaderBaseAdd());
  else
    m_ElementRenderer->setMaterial(std::make_shared<engine::Material>());
}

void Map_Element_Base::ClearInfo() {
  ++m_Generation;
  m_EleInfo.clear();
  m_Element_sprites.clear();
  // This flag and the load state both have to be reset, because LoadEleTexture refuses to start if
  // either shows an earlier load.
  bLoadTexture = false;
  m_LoadState = eEleLoadState::None;
  m_LoadCount = 0;
  m_Ele_Width = m_Ele_Height = 0;
  m_MapElement = {};
  if (m_ElementRenderer) m_ElementRenderer->setSprite(nullptr);
}

// Needs the picture's size and the first frame's SortAdd, so the result is final only once those
// are in; OnFrame calls it again for that reason.
void Map_Element_Base::SetElementPos(const sMapData& anowMap, float aMapRotio, float aMapPosZ) {
  const float w = m_Ele_Width, h = m_Ele_Height;
  const float s = m_EleInfo.empty() ? 0.0f : static_cast<float>(m_EleInfo.front().SortAdd);
  const glm::vec2 pos = m_MapElement.Pos;
  float z = 0;
  if (m_MapElement.Level == 2) {
    z = 0;
  } else if (m_MapElement.Level == 0) {
    // Just in front of the background: with a base of 1.1 this is 1.099.
    z = aMapPosZ - 0.001f;
  } else {
    const float H = static_cast<float>(anowMap.Height);
    // The nearer the lower edge is to the map's bottom, the smaller z gets and the further in
    // front the element is drawn. With base 1.1, map height 1000, picture height 100 and SortAdd
    // 0, y 300 gives 0.66 and y 600 gives 0.33. A larger SortAdd also brings it forward. Zero
    // height would divide by zero, hence the test.
    z = H != 0 ? aMapPosZ * (H - pos.y - h - s) / H : 0.0f;
  }
  // Pos is the upper left corner, so half the size is added to reach the centre. At ratio 0.01,
  // (200, 300) with a picture of 100 by 80 gives (2.5, -3.4).
  const glm::vec3 p((pos.x + w / 2) * aMapRotio, -(pos.y + h / 2) * aMapRotio, z);
  transform()->setLocalPosition(p + m_Add_Pos);
}

// A number outside the list blanks the renderer, as does a frame whose picture is missing.
void Map_Element_Base::ShowFrame(int32_t frame) {
  if (!m_ElementRenderer) return;
  if (frame >= 0 && frame < static_cast<int32_t>(m_Element_sprites.size()))
    m_ElementRenderer->setSprite(m_Element_sprites[static_cast<size_t>(frame)]);
  else
    m_ElementRenderer->setSprite(nullptr);
}

void Map_Element_Base::LoadEleTexture() {
  if (m_EleInfo.empty() || bLoadTexture || m_LoadState != eEleLoadState::None) return;
  // State, count and the empty slots are all set before the first request. If answers came at once
  // with a count still growing, the first would bring it to zero and end the load early.
  bLoadTexture = true;
  m_LoadState = eEleLoadState::Loading;
  m_LoadCount = static_cast<int32_t>(m_EleInfo.size());
  std::string bundle = MapManager::cMapEleAssetName;
  if (const size_t at = bundle.find("{0}"); at != std::string::npos) bundle.replace(at, 3, m_MapId);
  bundle = RMSGlobal::GetMapABDir(bundle);
  m_Element_sprites.assign(m_EleInfo.size(), nullptr);
  engine::Handle<Map_Element_Base> self(this);
  const uint32_t generation = m_Generation;
  // Copy the names first: an answer may come back at once and clear the element.
  std::vector<std::string> names;
  for (const sElementInfo& e : m_EleInfo)
    names.push_back(OrvResource::GetSubString(OrvResource::GetSubString(e.EleName, ".ani", 1), ".Tga", 1));
  // The index travels with the request, so frames keep their table order whatever order the
  // answers come in.
  for (size_t i = 0; i < names.size(); ++i)
    OrvResource::LoadResByAB(names[i], MapManager::GetMapLoackName(), bundle,
                             [self, generation, i](const std::string&, const std::shared_ptr<engine::Object>& asset,
                                                   const lua::Args&) {
                               if (self && self->m_Generation == generation)
                                 self->OnFrame(static_cast<int32_t>(i), asset);
                             });
}

void Map_Element_Base::OnFrame(int32_t i, const std::shared_ptr<engine::Object>& asset) {
  if (i < 0 || i >= static_cast<int32_t>(m_Element_sprites.size())) return;  // cleared meanwhile
  if (auto sprite = asset ? MapWallPaper::PictureOf(asset) : nullptr) {
    m_Element_sprites[static_cast<size_t>(i)] = sprite;
    // The size is that of the latest picture to arrive, and the position depends on it, so it is
    // worked out again.
    m_Ele_Width = sprite->rect().width;
    m_Ele_Height = sprite->rect().height;
    SetElementPos(MapManager::m_nowMap, MapManager::cMapRatio, MapManager::cFlt_MaP_Base_Z);
  }
  // Missing pictures count down as well, so one absent frame can't keep the element loading. The
  // frame shown is the current one, which may have moved on since the load began.
  if (--m_LoadCount == 0) {
    ShowFrame(m_MapElement.FrameCount);
    m_LoadState = eEleLoadState::LoadOver;
  }
}

void Map_Element_Base::UpdateElement() {
  LoadEleTexture();
  if (m_Element_sprites.empty() || !m_MapElement.AniSwitch) return;
  const auto count = static_cast<int32_t>(m_Element_sprites.size());
  // With 4 frames the number runs 1, 2, 3 and then reaches 4. A looping element goes back to 0;
  // any other stays on frame 3 and switches its animation off, so later calls return early.
  m_MapElement.FrameCount += 1;
  if (m_MapElement.FrameCount < count) {
    ShowFrame(m_MapElement.FrameCount);
  } else if (m_MapElement.AutoFrame == 1) {
    m_MapElement.FrameCount = 0;
    ShowFrame(0);
  } else {
    m_MapElement.FrameCount = count - 1;
    ShowFrame(count - 1);
    m_MapElement.AniSwitch = false;
  }
}

// Changes one running element, with no carrying forward of flags to those after it. The shift is
// added to the present position, so repeated calls add up.
void Map_Element_Base::ReSetElementInfo(int32_t FrameCount, int32_t /*Lv*/, int32_t ShiftX, int32_t ShiftY,
                                        int32_t Flag) {
  m_MapElement.Flag = static_cast<uint16_t>(Flag);
  // Keeps the low byte: 300 becomes 44 and -1 becomes 255.
  m_MapElement.FrameCount = FrameCount & 0xFF;
  m_MapElement.StartFrame = static_cast<uint8_t>(FrameCount & 0xFF);
  // With looping off, an animation restarted here plays once and holds its last frame.
  m_MapElement.AutoFrame = 0;
  m_MapElement.AniSwitch = (Flag & 1) != 0;
  m_MapElement.Pos += glm::vec2(static_cast<float>(ShiftX), static_cast<float>(ShiftY));
  SetElementPos(MapManager::m_nowMap, MapManager::cMapRatio, MapManager::cFlt_MaP_Base_Z);
  const int32_t f = m_MapElement.FrameCount;
  // If the frame has no picture yet, the current one stays up. When a load is still running,
  // OnFrame shows the new frame at its end.
  if (f < static_cast<int32_t>(m_Element_sprites.size()) && m_Element_sprites[static_cast<size_t>(f)])
    ShowFrame(f);
  else
    Log::Info("ReSetElementInfo m_Element_sprites is null, count:" + std::to_string(f));
}

}  // namespace orv
