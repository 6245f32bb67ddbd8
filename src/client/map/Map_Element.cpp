// SPDX-License-Identifier: MIT
#include "client/map/Map_Element.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "client/map/MapManager.h"
#include "client/map/Map_Element_Base.h"
#include "client/packing/RMSGlobal.h"
#include "client/resources/OrvResource.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/Material.h"

namespace orv {

namespace {
using engine::Log;

// Reads a map's element list, hands its records to pooled element objects and drives their loading
// and animation. LoadElemet requests the list, SetElementList clears the old elements and fills
// new ones through GetFreeEle, and repeated UpdateMapEle calls then do the stepping. m_EleCount
// divides the pool: slots below it are in use, those from it on are idle. m_LoadStep goes from
// Start to Wait when the list is in, and to Done when a pass finds nothing left to load. The
// material held here is shared by all elements.
std::shared_ptr<engine::Material>& AddMaterial() {
  static std::shared_ptr<engine::Material> m;
  return m;
}

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Accepts a field only if all of it is a number within lo and hi: " 12 " passes, "12a" and an
// empty field don't. On failure out is left as it was.
bool ParseLong(const std::string& field, long long lo, long long hi, long long& out) {
  const std::string t = Trim(field);
  if (t.empty()) return false;
  char* end = nullptr;
  // strtoll doesn't clear errno on success, so an old ERANGE would otherwise reject a good number.
  errno = 0;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
  out = v;
  return true;
}
}  // namespace

// Holds null until the material request made in Initialize is answered, so callers have to test
// it.
const std::shared_ptr<engine::Material>& Map_Element::ShaderBaseAdd() { return AddMaterial(); }

std::vector<sMapElement> Map_Element::ParseElementList(const std::string& text) {
  std::vector<sMapElement> out;
  // Trimming the whole text first keeps a final line break from being reported as a bad line. A
  // blank line in the middle still is.
  const std::string all = Trim(text);
  if (all.empty()) return out;
  bool aniSwitch = false;
  uint8_t autoFrame = 0;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(start, end - start);
    start = end + 1;
    std::vector<std::string> f;
    // Splits on commas and keeps empty fields, so positions stay fixed: "a,,5" gives three fields.
    // A carriage return ends up in the last field, where ParseLong trims it if that field is the
    // flag.
    for (size_t a = 0;;) {
      const size_t c = line.find(',', a);
      f.push_back(line.substr(a, c == std::string::npos ? std::string::npos : c - a));
      if (c == std::string::npos) break;
      a = c + 1;
    }
    long long x = 0, y = 0, level = 0, startFrame = 0, flag = 0;
    // The limits match the record's field types, so the casts below lose nothing: a Level of 256
    // rejects the line instead of becoming 0.
    if (f.size() < 6 || !ParseLong(f[1], INT32_MIN, INT32_MAX, x) || !ParseLong(f[2], INT32_MIN, INT32_MAX, y) ||
        !ParseLong(f[3], 0, 255, level) || !ParseLong(f[4], 0, 255, startFrame) || !ParseLong(f[5], 0, 65535, flag)) {
      Log::Error("SetElementList line Error !! line:" + line);
    } else {
      sMapElement e;
      e.AniName = f[0];
      e.Pos = glm::vec2(static_cast<float>(x), static_cast<float>(y));
      e.Level = static_cast<uint8_t>(level);
      e.StartFrame = static_cast<uint8_t>(startFrame);
      e.Flag = static_cast<uint16_t>(flag);
      e.FrameCount = 0;
      // These two variables live outside the loop, which is what carries them forward. Flags 0, 1,
      // 0, 3, 0 give animation off, on, on, on, on and looping 0, 0, 0, 1, 1. Bit 1 alone starts
      // neither, and a rejected line has no effect.
      if (e.Flag & 1) aniSwitch = true;
      if ((e.Flag & 3) == 3) autoFrame = 1;
      e.AniSwitch = aniSwitch;
      e.AutoFrame = autoFrame;
      out.push_back(std::move(e));
    }
    if (end == all.size()) break;
  }
  return out;
}

void Map_Element::Initialize() {
  engine::GameObject* pool = engine::GameObject::Create("MapEle_Pool");
  pool->setLayer(gameObject()->layer());
  pool->transform()->SetParent(transform(), false);
  m_ElePool = pool;
  m_LoadStep = eEleLoadStep::EleLoadStep_Done;
  m_LoadFirst = true;
  // The callback writes to the shared static and touches no member, so it needs no handle to this
  // component.
  OrvResource::LoadRes(cShaderBassadd, cShaderBassadd,
                       [](const std::string&, const std::shared_ptr<engine::Object>& asset, const lua::Args&) {
                         if (auto m = std::dynamic_pointer_cast<engine::Material>(asset)) AddMaterial() = m;
                       });
  initialized = true;
}

void Map_Element::LoadElemet(const std::string& aMapID, bool bLoadFirst) {
  // Set before the request, because the answer is compared with it. The old elements stay as they
  // are until the new list arrives.
  m_MapiID = aMapID;
  m_LoadFirst = bLoadFirst;
  m_LoadStep = eEleLoadStep::EleLoadStep_Start;
  std::string name = cRes_Map_Data_Path;
  name.replace(name.find("{0}"), 3, aMapID);
  engine::Handle<Map_Element> self(this);
  OrvResource::LoadResByAB(name, "map", RMSGlobal::GetMapABDir(cMap_Ele_List_AB),
                           [self, aMapID](const std::string& n, const std::shared_ptr<engine::Object>& asset,
                                          const lua::Args&) {
                             // A list for a map that is no longer being loaded is dropped.
                             if (self && self->m_MapiID == aMapID) self->SetElementList(n, asset);
                           });
}

// Hands out the slot at m_EleCount and then advances it. With 40 pooled objects, a list of 25
// reuses slots 0 to 24 and leaves the rest idle; a list of 50 creates 10 more.
Map_Element_Base* Map_Element::GetFreeEle() {
  if (m_EleCount < static_cast<int32_t>(m_Map_Element.size())) {
    if (Map_Element_Base* e = m_Map_Element[static_cast<size_t>(m_EleCount)].get()) {
      ++m_EleCount;
      return e;
    }
  }
  char name[32];
  std::snprintf(name, sizeof name, "m_Element_%03d", m_EleCount + 1);
  engine::GameObject* go = engine::GameObject::Create(name);
  go->setLayer(gameObject()->layer());
  go->transform()->SetParent(m_ElePool ? m_ElePool->transform() : transform(), false);
  auto* e = go->AddComponent<Map_Element_Base>();
  // A slot whose object is gone is refilled in place, so an element's index remains its place in
  // the list.
  if (m_EleCount < static_cast<int32_t>(m_Map_Element.size()))
    m_Map_Element[static_cast<size_t>(m_EleCount)] = e;
  else
    m_Map_Element.emplace_back(e);
  ++m_EleCount;
  return e;
}

void Map_Element::SetElementList(const std::string& name, const std::shared_ptr<engine::Object>& asset) {
  if (!asset) {
    Log::Error("SetElementList asset is null !");
    return;
  }
  auto* text = dynamic_cast<engine::TextAsset*>(asset.get());
  if (!text) {
    Log::Error("SetElementList text Error !! file:" + name);
    return;
  }
  // Clearing comes before refilling: it makes answers still on their way for the old elements void
  // and empties pooled objects that the new list may not reach.
  for (int32_t i = 0; i < m_EleCount; ++i)
    if (auto* e = m_Map_Element[static_cast<size_t>(i)].get()) e->ClearInfo();
  m_EleCount = 0;
  // Slots follow the accepted lines in order. A rejected line takes none, so the elements after it
  // move up by one.
  for (const sMapElement& rec : ParseElementList(text->text())) GetFreeEle()->LoadElementData(m_MapiID, rec);
  m_LoadStep = eEleLoadStep::EleLoadStep_Wait;
  UpdateMapEle();
}

// Tests the element's position alone, edges included, not the area its picture covers. Without a
// map manager nothing counts as visible.
bool Map_Element::InDrawRect(const sMapElement& e) const {
  if (!MapManager::HasInstance()) return false;
  const MapManager& m = *MapManager::instance();
  return e.Pos.x >= m.m_Draw_Left && e.Pos.x <= m.m_Draw_Right && e.Pos.y >= m.m_Draw_Top && e.Pos.y <= m.m_Draw_Bottom;
}

void Map_Element::UpdateMapEle() {
  // While waiting, elements whose frames are all answered are passed over. Unless m_LoadFirst is
  // set, those outside the draw rectangle are too, so they don't hold up Done.
  if (m_LoadStep == eEleLoadStep::EleLoadStep_Wait) {
    bool stepped = false;
    for (int32_t i = 0; i < m_EleCount; ++i) {
      Map_Element_Base* e = m_Map_Element[static_cast<size_t>(i)].get();
      if (!e || e->m_LoadState == Map_Element_Base::eEleLoadState::LoadOver) continue;
      if (!m_LoadFirst && !InDrawRect(e->m_MapElement)) continue;
      e->UpdateElement();
      stepped = true;
    }
    if (!stepped) m_LoadStep = eEleLoadStep::EleLoadStep_Done;
    return;
  }
  // UpdateElement starts the frame load itself when needed, so elements skipped during the wait
  // load here once they come into view.
  for (int32_t i = 0; i < m_EleCount; ++i) {
    Map_Element_Base* e = m_Map_Element[static_cast<size_t>(i)].get();
    if (e && InDrawRect(e->m_MapElement)) e->UpdateElement();
  }
}

Map_Element_Base* Map_Element::Element(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(m_Map_Element.size())) return nullptr;
  return m_Map_Element[static_cast<size_t>(index)].get();
}

void Map_Element::ReSetElement(int32_t Index, int32_t FrameCount, int32_t Lv, int32_t ShiftX, int32_t ShiftY,
                               int32_t Flag) {
  Map_Element_Base* e = Element(Index);
  if (!e) {
    Log::Error("ReSetElement  element Index error, Index:" + std::to_string(Index));
    return;
  }
  // Being early is only logged and the change still applies. Frames arriving later use the new
  // position and frame number.
  if (bloading()) Log::Error("ReSetElement  element too early!!");
  e->ReSetElementInfo(FrameCount, Lv, ShiftX, ShiftY, Flag);
}

glm::vec3 Map_Element::GetElementPos(int32_t Index) const {
  // Checked against the elements in use, not the pool size, so an idle pooled object gives zero
  // like any bad index.
  if (Index < 0 || Index >= m_EleCount) return glm::vec3(0);
  const Map_Element_Base* e = Element(Index);
  return e ? e->transform()->localPosition() : glm::vec3(0);
}

void Map_Element::OnDestroy() {
  initialized = false;
  if (m_ElePool) engine::Engine::Get().Destroy(m_ElePool.get());
  // List and count are reset together, because the loops index up to m_EleCount without checking
  // the list's size.
  m_Map_Element.clear();
  m_EleCount = 0;
}

}  // namespace orv
