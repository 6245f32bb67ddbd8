// SPDX-License-Identifier: MIT
#include "client/pictures/ManPic_Role_Show.h"

#include <algorithm>
#include <cstring>

#include "client/pictures/ManPicFileManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/SortingGroup.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"

namespace orv {

using engine::Log;
using engine::Rect;
using engine::Sprite;
using engine::SpriteRenderer;
using engine::Texture;

namespace {

// Shows a figure made of several picture files in one of three modes: composed into one texture,
// cached as atlas sprites, or with one renderer per layer. SetManPicDataFile asks for a layer's
// file, LoadManPicCallBack puts the answer in its slot, and ManPic_Show_Update lets the current
// mode advance the frame and show it. dataUpdateTag links these steps: a newly loaded layer moves
// it on, and the atlas and the layer offsets are refreshed when they meet a new value. Initialize
// has to run before updates do anything. A file held in a slot counts as one use, given back
// through ReleaseSlot.
constexpr int32_t kCanvasBytes = ManPic_Role_Show::m_BaseRawSize * ManPic_Role_Show::m_BaseRawSize * 4;

// Tags are only compared for equality, so running from INT32_MAX back to 0 is fine, while adding 1
// there would overflow a signed integer.
int32_t NextTag(int32_t tag) { return tag == INT32_MAX ? 0 : tag + 1; }

// Scratch block for copies into an atlas (kept, so warm updates allocate nothing).
std::vector<uint8_t>& AtlasScratch() {
  static std::vector<uint8_t> s;
  return s;
}

}  // namespace

// ---- DynamicAtlasInfo ------------------------------------------------------------

bool DynamicAtlasInfo::CheckNeedUpdate(int32_t tag, int32_t act, int32_t dir, int32_t frame) {
  // With an unchanged tag, this frame's own tag decides. Another tag, or no texture yet, wipes the
  // whole atlas first, so its frames have to be drawn again. The indexes are not checked here;
  // ShowAtlasFrame tests InCache beforehand.
  if (tag == UpdateTag && AtlasTexture) return SpriteUpdateTag[act][dir][frame] != tag;
  ResetTexture(tag);
  return true;
}

void DynamicAtlasInfo::ResetTexture(int32_t tag) {
  const int S = ManPic_Role_Show::RoleAtlasSize;
  if (!AtlasTexture) AtlasTexture = Texture::Create(S, S, "RoleAtlasTexture");
  AtlasTexture->setName("RoleAtlasTexture");
  // Atlas mode's clear step shrinks the texture to 2 x 2, so a reset may have to bring it back to
  // full size before BlankRect offers the whole square again.
  if (AtlasTexture->width() != S) AtlasTexture->Resize(S, S);
  BlankRect.assign(1, Rect{0, 0, static_cast<float>(S), static_cast<float>(S)});
  auto px = AtlasTexture->pixels();
  std::fill(px.begin(), px.end(), 0);
  AtlasTexture->MarkAllDirty();
  AtlasTexture->Apply(false, false);
  UpdateTag = tag;
}

bool DynamicAtlasInfo::AddSprite(const std::shared_ptr<Texture>& texture, int32_t tag, int32_t act, int32_t dir,
                                 int32_t frame, const std::string& atlasName) {
  if (!texture || !AtlasTexture) return false;
  Rect rect;
  glm::vec2 pivot;
  ManPic_Role_Show::GetNontransparentRect(*texture, rect, pivot);
  if (rect.width <= 0 || rect.height <= 0) return false;
  // Only the size is given here; the position used further down is the one GetRect leaves in slot.
  // If it refuses, AddSprite answers false, which ShowAtlasFrame meets with a reset and a second
  // try.
  Rect slot{0, 0, rect.width, rect.height};
  if (!ManPicFile::GetRect(BlankRect, slot)) return false;
  const int w = static_cast<int>(rect.width), h = static_cast<int>(rect.height);
  const int sx = static_cast<int>(rect.x), sy = static_cast<int>(rect.y);
  auto& block = AtlasScratch();
  block.resize(static_cast<size_t>(w) * h * 4);
  const auto src = texture->pixels();
  // The source rows are texture->width() pixels apart, the block's rows only w. With a texture 256
  // wide, sx = 10 and sy = 20, row 0 is read from byte (20 x 256 + 10) x 4 = 20520.
  for (int j = 0; j < h; ++j)
    std::memcpy(&block[static_cast<size_t>(j) * w * 4], &src[(static_cast<size_t>(sy + j) * texture->width() + sx) * 4],
                static_cast<size_t>(w) * 4);
  AtlasTexture->setName(atlasName);
  AtlasTexture->SetPixels32(static_cast<int>(slot.x), static_cast<int>(slot.y), w, h, block);
  AtlasTexture->Apply(false, false);
  auto& cached = Sprites[act][dir][frame];
  cached = Sprite::Create(AtlasTexture, slot, pivot, 100.0f,
                          atlasName + "_" + std::to_string(act) + "_" + std::to_string(dir) + "_" + std::to_string(frame));
  SpriteUpdateTag[act][dir][frame] = tag;
  return true;
}

// ---- SpriteRendererSets ----------------------------------------------------------

SpriteRendererSets::SpriteRendererSets(SpriteRenderer& mainRenderer) {
  // The layers sort as one picture among the other renderers.
  if (!mainRenderer.gameObject()->GetComponent<engine::SortingGroup>())
    mainRenderer.gameObject()->AddComponent<engine::SortingGroup>();
  mainRenderer.setEnabled(false);
  engine::Transform* parent = mainRenderer.transform();
  auto make = [&](const std::string& name, float z) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent, false);
    go->transform()->setLocalPosition({0, 0, z});
    go->setLayer(mainRenderer.gameObject()->layer());
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sortingOrder = mainRenderer.sortingOrder;
    return engine::Handle<SpriteRenderer>(r);
  };
  // The z steps give the order from back to front: move tool at +1 step, NPC at 0, pet dress at
  // -1, dress 0 to 10 at -2 to -12, dress2 0 to 3 at -13 to -16. A further dress layer would need
  // the dress2 offsets moved as well.
  for (int i = 0; i < 11; ++i) r_dressPic[i] = make("r_dressPic_" + std::to_string(i), -layerStep * (i + 2));
  for (int i = 0; i < 4; ++i) r_dress2Pic[i] = make("r_dressPic2_" + std::to_string(i), -layerStep * (i + 13));
  r_MoveTool = make("r_MoveTool", layerStep);
  r_NpcShow = make("r_NpcShow", 0);
  r_PetDress = make("r_PetDress", -layerStep);
}

void SpriteRendererSets::UpdateRoleOffset(int32_t tag, int32_t roleOff, int32_t moveToolOff, int32_t toolPosX,
                                          int32_t toolPosY) {
  // The layers are placed once per tag, so an offset changed without moving the tag on does not
  // reach them.
  if (tag == roleOffsetTag) return;
  roleOffsetTag = tag;
  auto column = [](int32_t o) {
    // C++ gives a negative remainder for a negative offset, so it is lifted into 0 to 255: offset
    // -4 is pixel -1, which is column 255 of row -1.
    int32_t c = (o / 4) % 256;
    return c < 0 ? c + 256 : c;
  };
  // The canvas row of the byte offset, rounded down like the canvas itself
  // (for the default anchor -65280 that is row -64, pixel (64, -64)).
  auto row = [](int32_t o) {
    const int32_t p = o / 4 - ((o % 4 < 0) ? 1 : 0);
    return p >= 0 ? p / 256 : -((-p + 255) / 256);
  };
  auto place = [](engine::Handle<SpriteRenderer>& r, float x, float y) {
    if (auto* p = r.get()) {
      auto* t = p->transform();
      t->setLocalPosition({x, y, t->localPosition().z});
    }
  };
  const float rx = column(roleOff) * 0.01f, ry = row(roleOff) * 0.01f;
  for (auto& r : r_dressPic) place(r, rx, ry);
  for (auto& r : r_dress2Pic) place(r, rx, ry);
  place(r_NpcShow, rx, ry);
  place(r_PetDress, rx, ry);
  place(r_MoveTool, (column(moveToolOff) - toolPosX) * 0.01f, (row(moveToolOff) + toolPosY) * 0.01f);
}

// ---- ManPic_Role_Show: set-up and links -----------------------------------------------

ManPic_Role_Show::ManPic_Role_Show() : alive_(std::make_shared<ManPic_Role_Show*>(this)) {}

ManPic_Role_Show::~ManPic_Role_Show() {
  *alive_ = nullptr;
  // The cell behind alive_ is nulled before this, so a load answered from now on returns its use
  // instead of writing into a slot that is going away.
  for (auto& s : m_dressPic) ReleaseSlot(s);
  for (auto& s : m_dress2Pic) ReleaseSlot(s);
  ReleaseSlot(m_MoveTool);
  ReleaseSlot(m_NpcShow);
  ReleaseSlot(m_PetDress);
}

void ManPic_Role_Show::Initialize(int32_t aKind, Man_Role_Show_FixPosCallback acallback) {
  if (initialized) return;
  m_Role_Kind = aKind;
  m_picSize = m_BaseRawSize * m_BaseRawSize;
  if (!m_Role3D) m_Role3D = Texture::Create(m_BaseRawSize, m_BaseRawSize, DisplayName());
  auto* r = gameObject()->GetComponent<SpriteRenderer>();
  if (!r) r = gameObject()->AddComponent<SpriteRenderer>();
  m_MapRender = r;
  // A role composes into m_RawData_Player, whose size is fixed; other kinds get their own
  // m_RawData, which CheckRawSize can enlarge for big pictures.
  if (aKind == eRole_Kind_Role) {
    if (m_RawData_Player.empty()) m_RawData_Player.assign(kCanvasBytes, 0);
  } else {
    m_RawDataLen = m_picSize * 4;
    m_RawData.assign(static_cast<size_t>(m_RawDataLen), 0);
  }
  m_fixPosCallBack = std::move(acallback);
  // This is a byte offset, not a pixel count: with a base size of 256 it is 256 - 65536 = -65280.
  m_RawData_Role_Off = 256 - 256 * m_BaseRawSize;
  if (!defaultMaterial) defaultMaterial = r->material();
  initialized = true;
}

void ManPic_Role_Show::SetNewRoleAndCallBack(ManPicShowOwner* aRole, int32_t aRoleIdx,
                                             Man_Role_Show_FixPosCallback acallback) {
  if (m_Role_3d_base && m_Role_3d_base != aRole) m_Role_3d_base->ClearManPicShow();
  m_Role_3d_base = aRole;
  m_Role_Idx = aRoleIdx;
  m_fixPosCallBack = std::move(acallback);
  if (aRole) {
    m_NowAct = aRole->NowAct();
    m_Dir = aRole->NowDir();
  }
}

void ManPic_Role_Show::ClearRoleLink() {
  m_Role_3d_base = nullptr;
  m_fixPosCallBack = nullptr;
  m_Role_Idx = -1;
  m_NowAct = Action_Rest;
}

void ManPic_Role_Show::ManPic_Show_Update() {
  if (initialized && updateAction) updateAction(dataUpdateTag);
}

void ManPic_Role_Show::SetShowNpcId(int32_t aid, bool bPicDataOnley) {
  // The flag takes effect only together with a new id. Set the id before the NPC's file arrives,
  // because FixManShowPos uses the flag and these positions when it does.
  if (aid == m_ShowNpcId) return;
  m_bPicDataOnly = bPicDataOnley;
  m_RawData_Role_Pos_X = bPicDataOnley ? 0 : C_RawData_Role_Pos_X;
  m_RawData_Role_Pos_Y = bPicDataOnley ? 0 : C_RawData_Role_Pos_Y;
  m_ShowNpcId = aid;
}

// Moving the tag on makes the atlas drop its cached frames and the layer renderers take their
// offsets afresh at the next update.
void ManPic_Role_Show::UpdateDataTag() { dataUpdateTag = NextTag(dataUpdateTag); }

std::string ManPic_Role_Show::DisplayName() const {
  if (!gameObject()) return "ManPic_Role_Show";
  auto* parent = transform()->parent();
  if (parent && parent->gameObject()) return parent->gameObject()->name();
  return gameObject()->name() + " (ManPic_Role_Show)";
}

SpriteRenderer* ManPic_Role_Show::MapRender() const { return m_MapRender.get(); }

std::shared_ptr<engine::Material> ManPic_Role_Show::GetShowMaterial() const {
  auto* r = m_MapRender.get();
  return r ? r->material() : nullptr;
}

// ---- layers ---------------------------------------------------------------------------

std::shared_ptr<ManPicFile>* ManPic_Role_Show::Slot(int32_t kind, int32_t idx, int32_t& requestIndex) {
  // The request number travels with the load and is turned back into a slot by SlotOfRequest, so
  // both must cut the ranges alike: 0 to 10 dress, 100 to 103 dress2, 200 to 299 move tool, 300
  // NPC, 400 pet dress. SlotOfRequest subtracts a literal 100, which DRESS_2_INDEX_OFFSET has to
  // equal.
  switch (kind) {
    case 1:
      if (idx < 0 || idx > 10) return nullptr;
      requestIndex = idx;
      return &m_dressPic[static_cast<size_t>(idx)];
    case 2:
      if (idx < 0 || idx > 3) return nullptr;
      requestIndex = idx + DRESS_2_INDEX_OFFSET;
      return &m_dress2Pic[static_cast<size_t>(idx)];
    case 3:
      if (idx < 0 || idx > 99) return nullptr;
      requestIndex = idx + 200;
      return &m_MoveTool;
    case 4:
      requestIndex = 300;
      return &m_NpcShow;
    case 5:
      requestIndex = 400;
      return &m_PetDress;
    default:
      return nullptr;
  }
}

std::shared_ptr<ManPicFile>* ManPic_Role_Show::SlotOfRequest(int32_t n) {
  if (n < 0) return nullptr;
  if (n < 100) return n <= 10 ? &m_dressPic[static_cast<size_t>(n)] : nullptr;
  if (n < 200) return n - 100 <= 3 ? &m_dress2Pic[static_cast<size_t>(n - 100)] : nullptr;
  if (n < 300) return &m_MoveTool;
  if (n < 400) return &m_NpcShow;
  if (n < 500) return &m_PetDress;
  return nullptr;
}

void ManPic_Role_Show::ReleaseSlot(std::shared_ptr<ManPicFile>& slot) {
  if (!slot) return;
  // The use is given back by file name, so this comes before the reset, which may drop the file.
  // An empty slot is skipped, which lets CleanManPic and the destructor both run over the same
  // slots.
  ManPicFileManager::UnUseManPic(slot->m_FileName);
  slot.reset();
}

void ManPic_Role_Show::SetManPicDataFile(int32_t kind, int32_t idx, const std::string& adata) {
  int32_t requestIndex = 0;
  auto* slot = Slot(kind, idx, requestIndex);
  if (!slot) return;
  if (*slot && (*slot)->m_FileName == adata && (*slot)->m_bLoad) return;
  ReleaseSlot(*slot);
  if (adata.empty()) {
    // Removing a layer brings no load answer, so the tag is moved on here.
    UpdateDataTag();
    return;
  }
  RequestLayer(*slot, requestIndex, adata);
}

void ManPic_Role_Show::RequestLayer(std::shared_ptr<ManPicFile>& /*slot*/, int32_t requestIndex,
                                    const std::string& name) {
  // The load may finish after this object is gone. The weak pointer covers the cell being freed,
  // and the null inside it covers the destructor still running.
  std::weak_ptr<ManPic_Role_Show*> alive = alive_;
  ManPicFileManager::LoadManPic(
      name,
      [alive](const std::string& aname, const std::shared_ptr<ManPicFile>& afile, const lua::Args& args) {
        auto self = alive.lock();
        if (self && *self) {
          (*self)->LoadManPicCallBack(aname, afile, args);
        } else if (afile) {
          ManPicFileManager::UnUseManPic(aname);  // the display went away: hand the use back
        }
      },
      {lua::Value(requestIndex)});
}

void ManPic_Role_Show::LoadManPicCallBack(const std::string& /*aname*/, const std::shared_ptr<ManPicFile>& afile,
                                          const lua::Args& args) {
  if (args.empty() || args[0].kind() != lua::Value::Kind::Number) return;
  const int32_t n = static_cast<int32_t>(args[0].asNumber());
  auto* slot = SlotOfRequest(n);
  if (!slot) return;
  // A slot that already holds a file (an earlier answer for it) gives that
  // use back, so counts stay balanced.
  ReleaseSlot(*slot);
  *slot = afile;
  if (n >= 200 && n < 300) {
    CheckRawSize(afile, true);
  } else if (n >= 300 && n < 400) {
    if (!afile) return;
    // Resizing keeps the texture object, and ShowWholeTexture builds a new sprite only when there
    // is none or its texture differs. Without this line an old sprite would keep the rectangle of
    // the former size.
    if (auto* r = m_MapRender.get()) r->setSprite(nullptr);
    CheckRawSize(afile, false);
    FixManShowPos();
  }
  ChooseMaterial();
  UpdateDataTag();
}

void ManPic_Role_Show::ChooseMaterial() {
  auto* r = m_MapRender.get();
  if (!r) return;
  // Only the NPC's draw flag matters, taken for the current action and direction. In MultiRenderer
  // mode the dress, move tool and pet dress renderers take over the material set here.
  if (m_NpcShow && m_NpcShow->GetShowDrawFlag(m_NowAct, m_Dir) == 2) r->setMaterial(engine::Material::Additive());
  else r->setMaterial(defaultMaterial);
}

void ManPic_Role_Show::CheckRawSize(const std::shared_ptr<ManPicFile>& aMpf, bool bsp) {
  if (bsp) {
    // The tool's shift is in bytes of a canvas 256 pixels wide: position (10, 3) gives 4 x (3 x
    // 256 - 10) = 3032. For actions other than 0 and 2 the previous shift stays.
    if (aMpf && (m_NowAct == 0 || m_NowAct == 2))
      m_RawData_movetool_Off = 4 * (aMpf->GetShowPosY(0, m_Dir) * 256 - aMpf->GetShowPosX(0, m_Dir));
  } else if (aMpf && m_Role3D) {
    const int32_t w = aMpf->GetShowPicWidth(m_NowAct, m_Dir), h = aMpf->GetShowPicHeight(m_NowAct, m_Dir);
    if (w > m_BaseRawSize || h > m_BaseRawSize) {
      m_Role3D->Resize(w, h);
      // The buffer only grows, and by area: a 300 x 200 picture resizes the texture, but its 60000
      // pixels still fit the 65536 of the base size. A role's canvas keeps its size either way.
      if (w * h > m_picSize) {
        m_picSize = w * h;
        if (m_Role_Kind != eRole_Kind_Role) {
          m_RawDataLen = m_picSize * 4;
          m_RawData.assign(static_cast<size_t>(m_RawDataLen), 0);
        }
      }
    } else if (m_Role3D->width() != m_BaseRawSize || m_Role3D->height() != m_BaseRawSize) {
      m_Role3D->Resize(m_BaseRawSize, m_BaseRawSize);
    }
  }
  if (m_Role3D && m_Role3D->isReadable()) {
    auto px = m_Role3D->pixels();
    std::fill(px.begin(), px.end(), 0);
    m_Role3D->MarkAllDirty();
    m_Role3D->Apply(false, false);
  }
}

void ManPic_Role_Show::FixManShowPos() {
  glm::vec3 pos(0);
  if (m_Role_Kind == eRole_Kind_Npc || m_Role_Kind == eRole_Kind_Pet) {
    if (m_NpcShow) {
      if (m_bPicDataOnly) {
        // XOffset 20 and YOffset 30 put the picture at (35, -45) pixels, which is (0.35, -0.45)
        // units. The pixels are then drawn from byte 0 of the canvas instead of the anchor.
        pos = {m_NpcShow->GetXOffset(m_NowAct, m_Dir) + 15, -m_NpcShow->GetYOffset(m_NowAct, m_Dir) - 15, 0};
        m_RawData_Role_Off = 0;
      } else {
        pos = {15 - m_NpcShow->GetShowPosX(m_NowAct, m_Dir) - m_RawData_Role_Pos_X,
               m_NpcShow->GetShowPosY(m_NowAct, m_Dir) - m_RawData_Role_Pos_Y - 15, 0};
        m_RawData_Role_Off = GetRawOff(C_RawData_Role_Pos_X, C_RawData_Role_Pos_Y);
      }
    }
  } else {
    pos = cRoleShowMoveToolPos_Fix;
  }
  const glm::vec3 local = pos * 0.01f;
  if (gameObject()) transform()->setLocalPosition(local);
  if (m_fixPosCallBack) m_fixPosCallBack(local);
}

int32_t ManPic_Role_Show::GetNpcShowPicWidth() const {
  return m_NpcShow ? m_NpcShow->GetShowPicWidth(m_NowAct, m_Dir) : 0;
}
int32_t ManPic_Role_Show::GetNpcShowPicHeight() const {
  return m_NpcShow ? m_NpcShow->GetShowPicHeight(m_NowAct, m_Dir) : 0;
}
// MultiRenderer mode releases the composed texture, so width and height are 0 while it is gone.
int32_t ManPic_Role_Show::GetManPicHeight() const { return m_Role3D ? m_Role3D->height() : 0; }
int32_t ManPic_Role_Show::GetManPicWidth() const { return m_Role3D ? m_Role3D->width() : 0; }
glm::vec3 ManPic_Role_Show::GetFixPos() const { return gameObject() ? transform()->position() : glm::vec3(0); }

float ManPic_Role_Show::GetBottomYPos() const {
  if (m_Role_Kind != eRole_Kind_Npc || !m_NpcShow) return 0;
  const int32_t yOff = m_NpcShow->GetYOffset(m_NowAct, m_Dir), nh = m_NpcShow->GetShowNewHeight(m_NowAct, m_Dir);
  // This matches FixManShowPos: with YOffset 30 and NewHeight 80 the top is at -45 and the bottom
  // at -125 pixels, so the answer is -1.25.
  if (m_bPicDataOnly) return (-yOff - nh - 15) * 0.01f;
  return (nh + yOff + m_NpcShow->GetShowPosY(m_NowAct, m_Dir) - GetManPicHeight() + 128) * 0.01f;
}

bool ManPic_Role_Show::GetNPCActDirPicidx(int32_t aAct, int32_t aDir) const {
  int32_t idx = 0;
  return m_Role_Kind == eRole_Kind_Npc && m_NpcShow && m_NpcShow->GetManPicIdx(aAct, aDir, idx);
}

void ManPic_Role_Show::CleanManPic() {
  for (auto& s : m_dressPic) ReleaseSlot(s);
  for (auto& s : m_dress2Pic) ReleaseSlot(s);
  ReleaseSlot(m_MoveTool);
  ReleaseSlot(m_NpcShow);
  ReleaseSlot(m_PetDress);
  // The mode's clear step runs before the tag moves on, so the next update rebuilds what the step
  // shrank or emptied.
  if (clearAction) clearAction();
  UpdateDataTag();
}

void ManPic_Role_Show::ClearRawData() {
  std::fill(m_RawData.begin(), m_RawData.end(), 0);
  std::fill(m_RawData_Player.begin(), m_RawData_Player.end(), 0);
}

void ManPic_Role_Show::OnDestroy() {
  CleanManPic();
  m_RawData.clear();
  m_RawData.shrink_to_fit();
  m_RawDataLen = 0;
}

// ---- composition ---------------------------------------------------------------------------

std::span<uint8_t> ManPic_Role_Show::Canvas() {
  if (m_RawData_Player.empty()) m_RawData_Player.assign(kCanvasBytes, 0);
  return m_RawData_Player;
}

void ManPic_Role_Show::Upload(const std::shared_ptr<Texture>& tex, std::span<const uint8_t> canvas) {
  if (!tex || !tex->isReadable()) return;
  auto px = tex->pixels();
  // A texture larger than the canvas gets zeros after the copied part: at 300 x 300 the canvas's
  // 262144 bytes are copied and the other 97856 cleared.
  const size_t n = std::min(px.size(), canvas.size());
  // The same picture composed again (a role standing, an animation of one
  // frame) changes nothing: the texture keeps its device copy as it is.
  if (n < px.size() || std::memcmp(px.data(), canvas.data(), n) != 0) {
    std::memcpy(px.data(), canvas.data(), n);
    if (n < px.size()) std::fill(px.begin() + static_cast<std::ptrdiff_t>(n), px.end(), 0);
    tex->MarkAllDirty();
  }
  tex->Apply(false, false);
}

void ManPic_Role_Show::Get_Next_Frame() {
  // The first layer present sets the pace: NextFrameIdx is called for that file alone, and the
  // other layers follow m_PlayIdx. Calling it per layer could advance the frame several times in
  // one update.
  for (auto& f : m_dressPic)
    if (f) {
      f->NextFrameIdx(m_NowAct, m_Dir, m_PlayIdx);
      return;
    }
  for (auto& f : m_dress2Pic)
    if (f) {
      f->NextFrameIdx(m_NowAct, m_Dir, m_PlayIdx);
      return;
    }
}

void ManPic_Role_Show::DrawRole(int32_t aAct, int32_t aDir, int32_t aIdx, int32_t aManPos, int32_t w, int32_t h,
                                bool& got) {
  auto canvas = Canvas();
  auto drawSlot = [&](std::shared_ptr<ManPicFile>& slot, int32_t requestIndex) {
    if (!slot) return;
    // The last argument is true only for the first picture put on the cleared canvas; layers after
    // it have to respect what is already there.
    if (!slot->SetRawToTexture(canvas, aManPos, w, h, aAct, aDir, aIdx, false, !got)) {
      const std::string name = slot->m_FileName;
      Log::Error("Draw Role Texture Fail : " + name);
      if (!slot->m_bLoad && ReloadLostTexture) {
        Log::Error("Reload Role Texture : " + name);
        // name is a copy because the release empties the slot it came from. The answer to the new
        // request finds its slot by number.
        ReleaseSlot(slot);
        RequestLayer(slot, requestIndex, name);
      }
    }
    // A failed draw counts as a layer too, since it may already have written part of its pixels.
    got = true;
  };
  for (size_t i = 0; i < m_dressPic.size(); ++i) drawSlot(m_dressPic[i], static_cast<int32_t>(i));
  for (size_t i = 0; i < m_dress2Pic.size(); ++i)
    drawSlot(m_dress2Pic[i], static_cast<int32_t>(i) + DRESS_2_INDEX_OFFSET);
}

void ManPic_Role_Show::DrawMoveTool(int32_t aAct, int32_t aDir, int32_t aIdx, int32_t aMTPos, int32_t w, int32_t h,
                                    bool& got) {
  // m_MoveTool is used unchecked here; MainPic_Role_Draw tests it first. Adding in int64_t keeps
  // the sum of the two offsets from overflowing.
  m_MoveTool->SetRawToTexture(Canvas(), int64_t{aMTPos} + m_RawData_movetool_Off, w, h, aAct, aDir, aIdx, false, !got);
  got = true;
}

bool ManPic_Role_Show::MainPic_Role_Draw(const std::shared_ptr<Texture>& aTxtImage, int32_t aAct, int32_t aDir,
                                         int32_t aIdx, int32_t aManPos, int32_t aMTPos, bool bMoveTool,
                                         bool bShowRole) {
  if (!aTxtImage) return false;
  std::fill_n(m_RawData.begin(), std::min<size_t>(m_RawData.size(), static_cast<size_t>(m_RawDataLen)), 0);
  auto canvas = Canvas();
  std::fill(canvas.begin(), canvas.end(), 0);
  const int32_t w = aTxtImage->width(), h = aTxtImage->height();
  bool got = false;
  int32_t layerAct = aAct;
  bool toolOver = false;
  if (bMoveTool && m_MoveTool) {
    layerAct = m_MoveToolAct;
    // With m_bDrawMoveToolFirst set, the tool is drawn last and so covers the figure, except when
    // facing right_under or under, where it goes beneath.
    toolOver = m_bDrawMoveToolFirst && aDir != right_under && aDir != under;
    if (!toolOver) DrawMoveTool(aAct, aDir, aIdx, aMTPos, w, h, got);
  }
  if (bShowRole) DrawRole(layerAct, aDir, aIdx, aManPos, w, h, got);
  if (toolOver) DrawMoveTool(aAct, aDir, aIdx, aMTPos, w, h, got);
  // If no layer was drawn, the texture keeps its former picture, and the update modes leave the
  // renderer's sprite alone.
  if (got) Upload(aTxtImage, canvas);
  return got;
}

bool ManPic_Role_Show::MainPic_Npc_Draw(const std::shared_ptr<Texture>& aTxtImage, int32_t aAct, int32_t aDir,
                                        int32_t aIdx, int32_t aStart) {
  if (!m_NpcShow || !aTxtImage) return false;
  std::fill_n(m_RawData.begin(), std::min<size_t>(m_RawData.size(), static_cast<size_t>(m_RawDataLen)), 0);
  std::span<uint8_t> canvas;
  if (m_Role_Kind == eRole_Kind_Role) {
    canvas = Canvas();
    std::fill(canvas.begin(), canvas.end(), 0);
  } else {
    if (m_RawData.empty()) return false;
    canvas = m_RawData;
  }
  const int32_t w = aTxtImage->width(), h = aTxtImage->height();
  m_NpcShow->SetRawToTexture(canvas, aStart, w, h, aAct, aDir, aIdx, m_bPicDataOnly, true);
  if (m_PetDress) m_PetDress->SetRawToTexture(canvas, aStart, w, h, aAct, aDir, aIdx, false, false);
  Upload(aTxtImage, canvas);
  return true;
}

bool ManPic_Role_Show::SetNowFrameToTexture(const std::shared_ptr<Texture>& aTxtImage, int32_t aAct, int32_t aDir,
                                            int32_t aIdx, int32_t aManPos, int32_t aMTPos, bool bMoveTool,
                                            bool bShowRole) {
  if (!initialized || !aTxtImage) return false;
  const bool character = m_ShowNpcId == 0;
  // A plain character is drawn at the size the caller's texture has; a move tool or an NPC needs
  // the size CheckRawSize gave m_Role3D.
  if ((bMoveTool || !character) && m_Role3D &&
      (aTxtImage->width() != m_Role3D->width() || aTxtImage->height() != m_Role3D->height()))
    aTxtImage->Resize(m_Role3D->width(), m_Role3D->height());
  if (character) return MainPic_Role_Draw(aTxtImage, aAct, aDir, aIdx, aManPos, aMTPos, bMoveTool, bShowRole);
  return MainPic_Npc_Draw(aTxtImage, aAct, aDir, aIdx, aManPos);
}

void ManPic_Role_Show::GetNontransparentRect(const Texture& texture, Rect& rect, glm::vec2& pivot) {
  const int W = texture.width(), H = texture.height();
  const auto px = texture.pixels();
  auto visible = [&](int x, int y) { return px[(static_cast<size_t>(y) * W + x) * 4 + 3] != 0; };
  // The search starts in the middle column and widens from row to row. With xMin = xMax = 128, a
  // row visible from 120 to 135 moves them to 120 and 135, and the next row goes on from there.
  // Pixels behind a gap do not widen the span.
  float xMin = static_cast<float>(W / 2), xMax = xMin;
  float yMin = static_cast<float>(H / 2), yMax = yMin;
  if (!px.empty()) {
    for (int y = 0; y < H; ++y) {
      // Column 0 is not tested; the margin taken off below covers it, as xMin = 1 becomes x = 0
      // after the clamp.
      for (int x = static_cast<int>(xMin); x >= 1; --x) {
        if (!visible(x, y)) break;
        xMin = static_cast<float>(x);
      }
      for (int x = static_cast<int>(xMax); x <= W - 1; ++x) {
        if (!visible(x, y)) break;
        xMax = static_cast<float>(x);
      }
      for (int x = static_cast<int>(xMin); x <= static_cast<int>(xMax) && x < W; ++x)
        if (visible(x, y)) {
          yMin = std::min(yMin, static_cast<float>(y));
          yMax = std::max(yMax, static_cast<float>(y));
          break;
        }
    }
  }
  // The margin is 4 pixels on each side: a span from 120 to 135 gives x = 116 and width 15 + 8 =
  // 23.
  rect.x = std::clamp(xMin - 4, 0.0f, static_cast<float>(W));
  rect.width = std::clamp(xMax - xMin + 8, 0.0f, static_cast<float>(W));
  rect.y = std::clamp(yMin - 4, 0.0f, static_cast<float>(H));
  rect.height = std::clamp(yMax - yMin + 8, 0.0f, static_cast<float>(H));
  // Each value is clamped on its own; keep the rectangle inside the texture too.
  rect.width = std::min(rect.width, W - rect.x);
  rect.height = std::min(rect.height, H - rect.y);
  // The pivot lands on the texture's top left corner, outside the rectangle if need be, so a
  // trimmed sprite sits where ShowWholeTexture's would. For H = 256 and a rectangle at (96, 60) of
  // 64 x 120 it is (-96 / 64, 196 / 120), about (-1.5, 1.63).
  pivot = {rect.width > 0 ? -rect.x / rect.width : 0.0f, rect.height > 0 ? (H - rect.y) / rect.height : 1.0f};
}

// ---- modes ------------------------------------------------------------------------------------

void ManPic_Role_Show::SetUpdateAction(InitHook initialize, UpdateHook update, InitHook clear) {
  // The old mode cleans up while its hook is still in place, and the new one initializes last,
  // when its update and clear hooks are set and the tag has moved on.
  if (clearAction) clearAction();
  updateAction = std::move(update);
  clearAction = std::move(clear);
  UpdateDataTag();
  initializeAction = std::move(initialize);
  if (initializeAction) initializeAction();
}

bool ManPic_Role_Show::SetMode(const std::string& mode) {
  if (mode == "SingleSprite") {
    SetUpdateAction([this] { ManPic_Show_Mode_SingleSprite_Initialize(); },
                    [this](int32_t tag) { ManPic_Show_Mode_SingleSprite_Update(tag); }, nullptr);
  } else if (mode == "Atlas") {
    SetUpdateAction(nullptr, [this](int32_t tag) { ManPic_Show_Mode_Atlas_Update(tag); },
                    [this] { ManPic_Show_Mode_Atlas_Clear(); });
  } else if (mode == "MultiRenderer") {
    SetUpdateAction([this] { ManPic_Show_Mode_MultiRenderer_Initialize(); },
                    [this](int32_t tag) { ManPic_Show_Mode_MultiRenderer_Update(tag); },
                    [this] { ManPic_Show_Mode_MultiRenderer_Clear(); });
  } else {
    // An unknown name leaves the current mode running.
    return false;
  }
  return true;
}

void ManPic_Role_Show::ShowWholeTexture() {
  auto* r = m_MapRender.get();
  if (!r || !m_Role3D) return;
  // Once the layer renderers exist the main one stays off, or the figure would show twice.
  if (r->enabled() == false && !spriteRendererSets) r->setEnabled(true);
  if (!r->sprite() || r->sprite()->texture() != m_Role3D) {
    r->setSprite(Sprite::Create(m_Role3D, Rect{0, 0, static_cast<float>(m_Role3D->width()),
                                               static_cast<float>(m_Role3D->height())},
                                {0.0f, 1.0f}, 100.0f, DisplayName()));
  } else {
    r->setSprite(r->sprite());  // the new texture content shows
  }
}

void ManPic_Role_Show::ManPic_Show_Mode_SingleSprite_Initialize() {
  if (auto* r = m_MapRender.get()) r->setSprite(nullptr);
}

void ManPic_Role_Show::ManPic_Show_Mode_SingleSprite_Update(int32_t /*tag*/) {
  if (m_ShowNpcId != 0) {
    if (!m_NpcShow) return;
    m_NpcShow->NextFrameIdx(m_NowAct, m_Dir, m_PlayIdx);
    MainPic_Npc_Draw(m_Role3D, m_NowAct, m_Dir, m_PlayIdx, m_RawData_Role_Off);
  } else {
    if (m_ManID == 0) return;
    Get_Next_Frame();
    if (!MainPic_Role_Draw(m_Role3D, m_NowAct, m_Dir, m_PlayIdx, m_RawData_Role_Off, m_MoveTool_Pos_Bas, true, true))
      return;
  }
  ShowWholeTexture();
}

void ManPic_Role_Show::ManPic_Show_Mode_Atlas_Update(int32_t tag) {
  if (m_ShowNpcId != 0) {
    if (!m_NpcShow) return;
    m_NpcShow->NextFrameIdx(m_NowAct, m_Dir, m_PlayIdx);
  } else {
    if (m_ManID == 0) return;
    Get_Next_Frame();
  }
  ShowAtlasFrame(tag);
}

void ManPic_Role_Show::ShowAtlasFrame(int32_t tag) {
  auto* r = m_MapRender.get();
  if (!r || !m_Role3D) return;
  const int32_t act = m_NowAct, dir = m_Dir, frame = m_PlayIdx;
  auto compose = [&] {
    if (m_ShowNpcId != 0) return MainPic_Npc_Draw(m_Role3D, act, dir, frame, m_RawData_Role_Off);
    return MainPic_Role_Draw(m_Role3D, act, dir, frame, m_RawData_Role_Off, m_MoveTool_Pos_Bas, true, true);
  };
  if (!DynamicAtlasInfo::InCache(act, dir, frame)) {
    // Frames outside the cache are shown the single-sprite way.
    if (compose()) ShowWholeTexture();
    return;
  }
  // A frame is composed once per tag; after that its cached sprite is just swapped in.
  if (roleAtlas.CheckNeedUpdate(tag, act, dir, frame)) {
    const std::string atlasName = DisplayName() + "_Atlas";
    if (!compose()) return;
    if (!roleAtlas.AddSprite(m_Role3D, tag, act, dir, frame, atlasName)) {
      // The sprite found no room. The reset below wipes frames whose own tags still equal tag, so
      // they would pass as valid; moving dataUpdateTag on makes the next update reset the atlas
      // again. With tag 7, this frame is shown under 7 and the next update brings 8.
      UpdateDataTag();
      roleAtlas.ResetTexture(tag);
      roleAtlas.AddSprite(m_Role3D, tag, act, dir, frame, atlasName);
    }
  }
  r->setSprite(roleAtlas.Sprites[act][dir][frame]);
}

void ManPic_Role_Show::ManPic_Show_Mode_Atlas_Clear() {
  // This leaves UpdateTag as it is, so the caller has to move the data tag on, as SetUpdateAction
  // and CleanManPic do; otherwise the shrunken atlas would pass as current.
  if (roleAtlas.AtlasTexture && roleAtlas.AtlasTexture->width() > 2) roleAtlas.AtlasTexture->Resize(2, 2);
}

void ManPic_Role_Show::ManPic_Show_Mode_MultiRenderer_Initialize() {
  auto* r = m_MapRender.get();
  // The set is built once and kept, so a later switch to this mode reuses its game objects.
  if (r && !spriteRendererSets) spriteRendererSets = std::make_unique<SpriteRendererSets>(*r);
  m_Role3D.reset();
}

void ManPic_Role_Show::ManPic_Show_Mode_MultiRenderer_Update(int32_t tag) {
  auto* main = m_MapRender.get();
  if (!spriteRendererSets || !main) return;
  auto& set = *spriteRendererSets;
  const int32_t toolX = m_MoveTool ? m_MoveTool->GetShowPosX(0, m_Dir) : 0;
  const int32_t toolY = m_MoveTool ? m_MoveTool->GetShowPosY(0, m_Dir) : 0;
  set.UpdateRoleOffset(tag, m_RawData_Role_Off, m_MoveTool_Pos_Bas, toolX, toolY);

  int32_t layerAct = m_NowAct;
  if (m_ShowNpcId != 0) {
    if (m_NpcShow) m_NpcShow->NextFrameIdx(m_NowAct, m_Dir, m_PlayIdx);
  } else {
    if (m_ManID == 0) return;
    Get_Next_Frame();
    if (m_MoveTool) {
      // The dress layers take the action m_MoveToolAct while the tool keeps m_NowAct, the same
      // split as in MainPic_Role_Draw.
      layerAct = m_MoveToolAct;
      const bool over = m_bDrawMoveToolFirst && m_Dir != right_under && m_Dir != under;
      if (auto* t = set.r_MoveTool.get()) {
        auto* tr = t->transform();
        const glm::vec3 p = tr->localPosition();
        if (over) {
          tr->SetAsLastSibling();
          // This z has to stay in front of the last dress2 layer at -16 steps, so a larger
          // layerStep would need a lower value here. x and y are passed through because
          // UpdateRoleOffset set them.
          tr->setLocalPosition({p.x, p.y, -0.00017f});
        } else {
          tr->SetAsFirstSibling();
          tr->setLocalPosition({p.x, p.y, SpriteRendererSets::layerStep});
        }
      }
    }
  }
  const auto& material = main->material();
  auto show = [&](engine::Handle<SpriteRenderer>& h, const std::shared_ptr<ManPicFile>& file, int32_t act,
                  bool dropWhenEmpty, bool setMaterial) {
    auto* r = h.get();
    if (!r) return;
    if (setMaterial && r->material() != material) r->setMaterial(material);
    if (file && file->m_bLoad) {
      file->LoadAllAsSprite(false, false);
      if (!r->enabled()) r->setEnabled(true);
      r->setSprite(file->GetSprite(act, m_Dir, m_PlayIdx));
    } else {
      if (r->enabled()) r->setEnabled(false);
      if (dropWhenEmpty && r->sprite()) r->setSprite(nullptr);
    }
  };
  for (size_t i = 0; i < m_dressPic.size(); ++i) show(set.r_dressPic[i], m_dressPic[i], layerAct, true, true);
  // A dress2 renderer keeps its sprite while switched off; the other layers drop theirs.
  for (size_t i = 0; i < m_dress2Pic.size(); ++i) show(set.r_dress2Pic[i], m_dress2Pic[i], layerAct, false, true);
  show(set.r_MoveTool, m_MoveTool, m_NowAct, true, true);
  show(set.r_NpcShow, m_NpcShow, m_NowAct, true, false);
  show(set.r_PetDress, m_PetDress, m_NowAct, true, true);
}

void ManPic_Role_Show::ManPic_Show_Mode_MultiRenderer_Clear() {
  if (!spriteRendererSets) return;
  // Only the sprites are let go; the renderers stay for the next time the mode is chosen.
  spriteRendererSets->ForEach([](engine::Handle<SpriteRenderer>& h) {
    if (auto* r = h.get()) r->setSprite(nullptr);
  });
}

}  // namespace orv
