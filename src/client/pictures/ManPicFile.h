// SPDX-License-Identifier: MIT
// One open character picture file (the layout is in sPicFileHeader.h).
//
// Loading reads the whole file into memory once and parses its header and
// every frame header; a frame's pixels are inflated the first time the frame
// is drawn and kept until the file is cleared. Frames become visible in two
// ways: drawn (copied or blended) into a caller's RGBA canvas, or packed into
// 512 x 512 atlas textures as one sprite per frame.
//
// Files are requested through ManPicFileManager; nothing else opens them.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/pictures/ManPicSingle.h"
#include "client/pictures/sPicFileHeader.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Rect.h"

namespace orv::engine {
class Sprite;
class Texture;
}  // namespace orv::engine

namespace orv {

class DataReader;

// A file tells its cache that its load ended (with or without success).
using ManPicLoadCallback = std::function<void(const std::string& aName)>;

class ManPicFile : public engine::Object {
 public:
  ManPicFile();
  ~ManPicFile();
  ManPicFile(const ManPicFile&) = delete;
  ManPicFile& operator=(const ManPicFile&) = delete;

  sManHeader m_ManHeader;
  std::vector<std::unique_ptr<ManPicSingle>> m_manpiclist;  // animation n of AniInd is element n - 1
  std::shared_ptr<DataReader> m_picStream;                  // the open file's bytes
  ManPicLoadCallback m_loadcallback;
  // One sprite array per animation, one sprite per frame (empty where a frame
  // could not be packed); built by LoadAllAsSprite.
  std::vector<std::vector<std::shared_ptr<engine::Sprite>>> manpicSpriteList;
  // The atlas textures the sprites are on.
  std::vector<std::shared_ptr<engine::Texture>> m_atlases;
  bool m_initialized = false;
  bool m_bLoad = false;
  std::string m_FileName;
  std::string m_filepath;

  // ---- loading
  // Stores the name and callback, resolves the path below the persistent
  // folder and starts the load as a task (its first step runs at once). The
  // callback is called exactly once, whether the load works or not. A name
  // that is absolute or climbs out of the folder (a ".." part) is refused:
  // the load fails.
  void LoadManPic(const std::string& aFileName, ManPicLoadCallback acallback);
  // The load task's body.
  engine::Routine LoadTask();
  // Opens a local file and parses it (no web request, no callback).
  bool LoadManPicFile(const std::string& aFile);
  // Takes the file's bytes as the open stream and parses them; on success the
  // file is loaded and the callback (if any) is called once.
  bool OpenBytes(std::vector<uint8_t> bytes);
  bool ReadPicHead();

  // ---- queries. A pair without animation answers 0 / false.
  int32_t GetActDirPicidx(int32_t aAct, int32_t aDir) const;
  bool GetManPicIdx(int32_t aAct, int32_t aDir, int32_t& aPicidx) const;
  int32_t GetFrameCount(int32_t aAct, int32_t aDir) const;
  int32_t GetShowPosX(int32_t aAct, int32_t aDir) const;
  int32_t GetShowPosY(int32_t aAct, int32_t aDir) const;
  int32_t GetXOffset(int32_t aAct, int32_t aDir) const;
  int32_t GetYOffset(int32_t aAct, int32_t aDir) const;
  int32_t GetShowPicWidth(int32_t aAct, int32_t aDir) const;
  int32_t GetShowPicHeight(int32_t aAct, int32_t aDir) const;
  int32_t GetShowNewHeight(int32_t aAct, int32_t aDir) const;
  uint32_t GetShowDrawFlag(int32_t aAct, int32_t aDir) const;
  // The animation of (act, dir) exactly (no fallback), or nullptr.
  ManPicSingle* Animation(int32_t aAct, int32_t aDir) const;
  // The animation drawn for (act, dir): its own, else the rest action's in
  // the same direction, else nullptr.
  ManPicSingle* DrawnAnimation(int32_t aAct, int32_t aDir) const;

  // Advances the caller's frame position by one: false (index kept) when not
  // loaded; false and 0 when (act, dir) has no animation; wraps at the frame
  // count.
  bool NextFrameIdx(int32_t aAct, int32_t aDir, int32_t& aFrameIdx) const;

  // ---- drawing
  // Draws one frame into a canvas of aWidth x aHeight pixels of 4 bytes, at
  // byte offset aStart of destRaw: copies its rows when bSingleLayer (the
  // first layer), blends otherwise. Nothing is written outside destRaw or the
  // canvas. False (with "SetRawToTexture Error, filename:" + name) when the
  // frame cannot be drawn whole.
  bool SetRawToTexture(std::span<uint8_t> destRaw, int64_t aStart, int32_t aWidth, int32_t aHeight, int32_t aAct,
                       int32_t aDir, int32_t aFrameidx, bool bPicDataOnley, bool bSingleLayer);

  // ---- sprites
  // Packs every frame into 512 x 512 atlas textures (frames padded by 2
  // pixels) and makes one sprite per frame. Built once; `reset` rebuilds
  // while the file is still open. `freeBinaryData` closes the file after
  // building (no rebuild, no canvas drawing of uncached frames after that).
  void LoadAllAsSprite(bool freeBinaryData, bool reset);
  // The sprite of (act, dir) (rest-action fallback), frame index beyond the
  // count = frame 0; nullptr when none was built.
  std::shared_ptr<engine::Sprite> GetSprite(int32_t aAct, int32_t aDir, int32_t aFrameidx) const;

  // ---- atlas packing helpers (also used by the display atlas)
  // Takes the first free rectangle that holds `require`, places require at its
  // corner and puts back the two pieces of the better split.
  static bool GetRect(std::vector<engine::Rect>& rects, engine::Rect& require);
  // Copies a srcW x srcH block of 4-byte pixels into a texture buffer of
  // textureWidth pixels per row at (dstX, dstY); pixels outside the buffer
  // are not written.
  static void FilleSpriteRect(std::span<uint8_t> textureByte, int32_t textureWidth, std::span<const uint8_t> spriteByte,
                              int32_t dstX, int32_t dstY, int32_t srcW, int32_t srcH);

  // Closes the file and drops every animation, pixel and sprite.
  void ClearManPic();

  // Shared buffer of the atlas builder (S x S x 4 bytes while building).
  static std::vector<uint8_t> textureBuffer;

 private:
  bool Fail(const char* why);
  void FinishAtlas(const std::shared_ptr<engine::Texture>& atlas);
};

}  // namespace orv
