// SPDX-License-Identifier: MIT
// The composed display of one character: up to 11 clothing layers, 4 further
// layers, a move tool (vehicle or mount), a pet dress, or instead of all that
// one NPC picture, each a picture file from ManPicFileManager. Every update
// advances the frame of the current action and direction and shows it in one
// of three modes:
//
//   single sprite   every layer composed into one 256 x 256 RGBA canvas
//                   (shared by all player characters; the first layer is a
//                   row copy, the others blend), uploaded into the display's
//                   texture, shown by the main sprite renderer;
//   atlas           the same composed frame trimmed to its visible pixels and
//                   cached in the display's own 512 x 512 atlas, keyed by
//                   action, direction and frame: afterwards a frame switch is
//                   a lookup;
//   multi renderer  one child sprite renderer per layer showing the layer
//                   file's own packed sprites; nothing is composed.
//
// dataUpdateTag counts every change that invalidates what is shown; the
// mode's update receives it and rebuilds its caches when it moved.
//
// Canvas geometry: pixel (x, y) is byte 4 (x + 256 y), rows in texture order
// (row 0 at the bottom). The role anchor sits 64 pixels from the left edge and
// 64 below the top (byte offset GetRawOff(64, -64) = -65280 plus the 256 rows).
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "client/pictures/ManPicFile.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Rect.h"
#include "luabind/Value.h"

namespace orv::engine {
class Material;
class Sprite;
class SpriteRenderer;
class Texture;
}  // namespace orv::engine

namespace orv {

enum eRole_Kind : int32_t {
  eRole_Kind_Role = 1,
  eRole_Kind_Npc = 2,
  eRole_Kind_Pet = 3,
};

// What a display needs of the role it is linked to (the role object
// implements it): the display tells the previous role it lost its display.
class ManPicShowOwner {
 public:
  virtual ~ManPicShowOwner() = default;
  virtual void ClearManPicShow() = 0;
  virtual int32_t NowAct() const = 0;
  virtual int32_t NowDir() const = 0;
};

// The display's new local position (world units), after an NPC picture arrived.
using Man_Role_Show_FixPosCallback = std::function<void(const glm::vec3& aPos)>;

// The per-display atlas of the atlas mode.
class DynamicAtlasInfo {
 public:
  static constexpr int kActs = 4, kDirs = 8, kFrames = 8;
  std::array<std::array<std::array<std::shared_ptr<engine::Sprite>, kFrames>, kDirs>, kActs> Sprites{};
  std::array<std::array<std::array<int32_t, kFrames>, kDirs>, kActs> SpriteUpdateTag{};
  std::vector<engine::Rect> BlankRect;
  int32_t UpdateTag = -1;
  std::shared_ptr<engine::Texture> AtlasTexture;

  static bool InCache(int32_t act, int32_t dir, int32_t frame) {
    return act >= 0 && act < kActs && dir >= 0 && dir < kDirs && frame >= 0 && frame < kFrames;
  }
  // True when the frame must be (re)composed under `tag`; resets the atlas
  // when it belongs to another tag.
  bool CheckNeedUpdate(int32_t tag, int32_t act, int32_t dir, int32_t frame);
  void ResetTexture(int32_t tag);
  // Copies the visible rectangle of `texture` into the atlas and caches a
  // sprite for it. False when the atlas has no room.
  bool AddSprite(const std::shared_ptr<engine::Texture>& texture, int32_t tag, int32_t act, int32_t dir, int32_t frame,
                 const std::string& atlasName);
};

// The child renderers of the multi-renderer mode.
class SpriteRendererSets {
 public:
  static constexpr float layerStep = 0.00001f;
  std::array<engine::Handle<engine::SpriteRenderer>, 11> r_dressPic;
  std::array<engine::Handle<engine::SpriteRenderer>, 4> r_dress2Pic;
  engine::Handle<engine::SpriteRenderer> r_MoveTool, r_NpcShow, r_PetDress;
  int32_t roleOffsetTag = -1;

  explicit SpriteRendererSets(engine::SpriteRenderer& mainRenderer);
  // Places the renderers once per tag from the role anchor's byte offset and
  // the move tool's anchor and rest placement, so that each layer's sprite
  // (pivot from ManPicFile::LoadAllAsSprite) covers the pixels the
  // single-sprite canvas gives it.
  void UpdateRoleOffset(int32_t tag, int32_t roleOff, int32_t moveToolOff, int32_t toolPosX, int32_t toolPosY);
  template <class F>
  void ForEach(F&& f) {
    for (auto& r : r_dressPic) f(r);
    for (auto& r : r_dress2Pic) f(r);
    f(r_MoveTool);
    f(r_NpcShow);
    f(r_PetDress);
  }
};

class ManPic_Role_Show final : public engine::Component {
  ORV_COMPONENT(ManPic_Role_Show)

 public:
  // ---- class-wide values
  static constexpr int32_t m_BaseRawSize = 256;
  static constexpr int32_t C_RawData_Role_Pos_X = 64;
  static constexpr int32_t C_RawData_Role_Pos_Y = -64;
  static constexpr int32_t RoleAtlasSize = 512;
  static constexpr int32_t RoleSpriteSize = 256;
  static constexpr int32_t DRESS_2_INDEX_OFFSET = 100;
  static inline bool ReloadLostTexture = true;
  // Where a player character's display sits relative to its role (pixels).
  static constexpr glm::vec3 cRoleShowMoveToolPos_Fix{-125, 158, 0};
  // The canvas shared by every display of kind role (256 x 256 x 4 bytes).
  static inline std::vector<uint8_t> m_RawData_Player;
  static inline std::shared_ptr<engine::Material> defaultMaterial;

  using InitHook = std::function<void()>;
  using UpdateHook = std::function<void(int32_t tag)>;

  ManPic_Role_Show();
  ~ManPic_Role_Show() override;

  // ---- per display
  InitHook initializeAction;
  UpdateHook updateAction;
  InitHook clearAction;
  std::array<std::shared_ptr<ManPicFile>, 11> m_dressPic{};
  std::array<std::shared_ptr<ManPicFile>, 4> m_dress2Pic{};
  std::shared_ptr<ManPicFile> m_MoveTool, m_NpcShow, m_PetDress;
  int32_t m_RawDataLen = 0;
  int32_t m_picSize = 0;  // [Unit: pixels]
  std::vector<uint8_t> m_RawData;
  std::shared_ptr<engine::Texture> m_Role3D;
  engine::Handle<engine::SpriteRenderer> m_MapRender;
  int32_t m_Role_Kind = eRole_Kind_Role;
  int32_t m_ManID = 0;
  int32_t m_ShowNpcId = 0;
  bool m_bPicDataOnly = false;
  bool m_bShow_SetAct = false;
  int32_t m_PlayIdx = 0;
  int32_t m_NowAct = Action_Rest;
  int32_t m_Dir = under;
  int32_t m_MoveToolAct = Action_Rest;
  bool m_bDrawMoveToolFirst = false;
  int32_t m_RawData_Role_Off = 256 - 256 * m_BaseRawSize;
  int32_t m_RawData_movetool_Off = 0;
  int32_t m_MoveTool_Pos_Bas = 0;
  int32_t m_RawData_Role_Pos_X = C_RawData_Role_Pos_X;
  int32_t m_RawData_Role_Pos_Y = C_RawData_Role_Pos_Y;
  bool initialized = false;
  Man_Role_Show_FixPosCallback m_fixPosCallBack;
  ManPicShowOwner* m_Role_3d_base = nullptr;
  int32_t m_Role_Idx = -1;
  DynamicAtlasInfo roleAtlas;
  std::unique_ptr<SpriteRendererSets> spriteRendererSets;
  int32_t dataUpdateTag = -1;

  // ---- called by the role object and the role manager
  void Initialize(int32_t aKind, Man_Role_Show_FixPosCallback acallback);
  void SetNewRoleAndCallBack(ManPicShowOwner* aRole, int32_t aRoleIdx, Man_Role_Show_FixPosCallback acallback);
  void ClearRoleLink();
  void Role3dSetAct(int32_t aNewAct) { m_NowAct = aNewAct; }
  void Red3dSetDir(int32_t aNewDir) { m_Dir = aNewDir; }
  void ManPic_Show_Update();
  void SetShowNpcId(int32_t aid, bool bPicDataOnley);
  void CleanManPic();
  int32_t GetNpcShowPicWidth() const;
  int32_t GetNpcShowPicHeight() const;
  int32_t GetRoleIdx() const { return m_Role_Idx; }
  int32_t ManID() const { return m_ManID; }
  void setManID(int32_t id) { m_ManID = id; }

  // ---- layers
  // kind 1: clothing idx 0..10; 2: further layers 0..3; 3: move tool 0..99;
  // 4: NPC picture; 5: pet dress. An empty name removes the layer.
  void SetManPicDataFile(int32_t kind, int32_t idx, const std::string& adata);
  // The cache's answer to a layer request (afile empty when loading failed).
  void LoadManPicCallBack(const std::string& aname, const std::shared_ptr<ManPicFile>& afile, const lua::Args& args);
  void Set_RawData_Role_Off(int32_t v) { m_RawData_Role_Off = v; }
  void Set_MoveTool_Pos_Bas(int32_t v) { m_MoveTool_Pos_Bas = v; }
  void Set_RawData_Role_Pos_Y(int32_t v) { m_RawData_Role_Pos_Y = v; }
  void SetMoveToolAct(int32_t v) { m_MoveToolAct = v; }
  void SetbDrawMoveToolFirst(bool v) { m_bDrawMoveToolFirst = v; }
  void UpdateDataTag();

  // ---- modes
  void SetUpdateAction(InitHook initialize, UpdateHook update, InitHook clear);
  void ManPic_Show_Mode_SingleSprite_Initialize();
  void ManPic_Show_Mode_SingleSprite_Update(int32_t tag);
  void ManPic_Show_Mode_Atlas_Update(int32_t tag);
  void ManPic_Show_Mode_Atlas_Clear();
  void ManPic_Show_Mode_MultiRenderer_Initialize();
  void ManPic_Show_Mode_MultiRenderer_Update(int32_t tag);
  void ManPic_Show_Mode_MultiRenderer_Clear();
  // Installs one of the three modes by name ("SingleSprite", "Atlas",
  // "MultiRenderer"); false for another name.
  bool SetMode(const std::string& mode);

  // ---- composition
  static int32_t GetRawOff(int32_t x, int32_t y) { return 4 * (x + y * m_BaseRawSize); }
  bool MainPic_Role_Draw(const std::shared_ptr<engine::Texture>& aTxtImage, int32_t aAct, int32_t aDir, int32_t aIdx,
                         int32_t aManPos, int32_t aMTPos, bool bMoveTool, bool bShowRole);
  bool MainPic_Npc_Draw(const std::shared_ptr<engine::Texture>& aTxtImage, int32_t aAct, int32_t aDir, int32_t aIdx,
                        int32_t aStart);
  bool SetNowFrameToTexture(const std::shared_ptr<engine::Texture>& aTxtImage, int32_t aAct, int32_t aDir, int32_t aIdx,
                            int32_t aManPos, int32_t aMTPos, bool bMoveTool, bool bShowRole);
  // The visible rectangle of a texture (alpha not 0), searched outward from
  // its centre, grown by 4 pixels, and the pivot that keeps the texture's
  // top-left corner in place.
  static void GetNontransparentRect(const engine::Texture& texture, engine::Rect& rect, glm::vec2& pivot);

  // ---- other helpers
  void FixManShowPos();
  glm::vec3 GetFixPos() const;
  int32_t GetManPicHeight() const;
  int32_t GetManPicWidth() const;
  float GetBottomYPos() const;
  bool GetNPCActDirPicidx(int32_t aAct, int32_t aDir) const;
  std::shared_ptr<engine::Material> GetShowMaterial() const;
  engine::SpriteRenderer* MapRender() const;
  void ClearRawData();

  // Engine calls.
  void OnDestroy() override;

 private:
  void Get_Next_Frame();
  // The canvas composition draws into: the shared one for kind role, else the display's own.
  std::span<uint8_t> Canvas();
  void DrawRole(int32_t aAct, int32_t aDir, int32_t aIdx, int32_t aManPos, int32_t w, int32_t h, bool& got);
  void DrawMoveTool(int32_t aAct, int32_t aDir, int32_t aIdx, int32_t aMTPos, int32_t w, int32_t h, bool& got);
  void Upload(const std::shared_ptr<engine::Texture>& tex, std::span<const uint8_t> canvas);
  void CheckRawSize(const std::shared_ptr<ManPicFile>& aMpf, bool bsp);
  void ChooseMaterial();
  void ShowWholeTexture();
  void ReleaseSlot(std::shared_ptr<ManPicFile>& slot);
  // The slot and request index of (kind, idx); nullptr when out of range.
  std::shared_ptr<ManPicFile>* Slot(int32_t kind, int32_t idx, int32_t& requestIndex);
  std::shared_ptr<ManPicFile>* SlotOfRequest(int32_t requestIndex);
  void RequestLayer(std::shared_ptr<ManPicFile>& slot, int32_t requestIndex, const std::string& name);
  std::string DisplayName() const;
  void ShowAtlasFrame(int32_t tag);

  // Each pending request's answer reaches this display only while it lives.
  std::shared_ptr<ManPic_Role_Show*> alive_;
};

}  // namespace orv
