// SPDX-License-Identifier: MIT
#include "client/pictures/ManPicFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "client/core/Coroutines.h"
#include "client/net/DataReader.h"
#include "client/packing/RMSGlobal.h"
#include "client/resources/OrvResource.h"
#include "engine/core/Log.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/web/WebRequest.h"

#include <fmt/format.h>

namespace orv {

using engine::Log;

// Loads a picture file, answers questions about its animations by action and direction, and draws
// frames into a raw buffer or packs them into atlas sprites. LoadManPic starts LoadTask, which
// gets the bytes from disk or by web request and ends in OpenBytes; that parses the header and
// sets m_bLoad, without which lookups find nothing. Queries go through Animation, drawing through
// DrawnAnimation with its fallback. textureBuffer is static and shared by all files, so an atlas
// must be uploaded before anything else fills the buffer.
std::vector<uint8_t> ManPicFile::textureBuffer;

ManPicFile::ManPicFile() = default;
ManPicFile::~ManPicFile() { ClearManPic(); }

// ---- loading -----------------------------------------------------------------

void ManPicFile::LoadManPic(const std::string& aFileName, ManPicLoadCallback acallback) {
  m_FileName = aFileName;
  m_loadcallback = std::move(acallback);
  // A name that IsSafeListKey turns down leaves the path empty, which LoadTask treats as a failed
  // load, so the callback is still answered.
  m_filepath = OrvResource::IsSafeListKey(aFileName) ? RMSGlobal::GetAssetPath(aFileName) : std::string();
  Coroutines::Start(LoadTask());
}

engine::Routine ManPicFile::LoadTask() {
  // The task keeps the file alive: the cache may drop it while we wait.
  auto self = std::static_pointer_cast<ManPicFile>(shared_from_this());
  bool ok = false;
  if (m_filepath.empty()) {
    Log::Error("LoadManPicFile refused picture name: " + m_FileName);
    Log::Warning("LoadManPicFile Fail:" + m_filepath);
  } else if (m_filepath.find("file://") != std::string::npos || !std::filesystem::is_regular_file(m_filepath)) {
    Log::Warning("LoadManPicFile " + m_filepath);
    const std::string url =
        m_filepath.find("://") == std::string::npos ? "file://" + m_filepath : m_filepath;
    auto request = engine::WebRequest::Get(url);
    co_yield request->Send();
    if (request->isNetworkError() || request->isHttpError()) {
      Log::Error(request->error());
      Log::Warning("LoadManPicFile Fail:" + m_filepath);
    } else {
      ok = OpenBytes(request->TakeData());
    }
  } else {
    ok = LoadManPicFile(m_filepath);
  }
  // On success OpenBytes has already taken and called the callback, so this answers failed loads
  // only. The exchange empties the member first, so the callback runs once and may start another
  // load.
  if (!ok && m_loadcallback) {
    auto callback = std::exchange(m_loadcallback, nullptr);
    callback(m_FileName);
  }
  // The two extra yields keep the routine, and with it self, alive for two more steps after the
  // callback.
  co_yield nullptr;
  co_yield nullptr;
}

bool ManPicFile::LoadManPicFile(const std::string& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  if (!in) {
    Log::Warning("LoadManPicFile Fail:" + aFile);
    return false;
  }
  // The parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    Log::Warning("LoadManPicFile Fail:" + aFile);
    return false;
  }
  return OpenBytes(std::move(bytes));
}

bool ManPicFile::OpenBytes(std::vector<uint8_t> bytes) {
  // Drops any earlier picture so that its animations do not mix with the new ones. The file name
  // and the pending callback survive this call.
  ClearManPic();
  m_picStream = std::make_shared<DataReader>(std::move(bytes));
  // Blocks read before a failure may stay in m_manpiclist, but m_bLoad is still false, so the
  // lookups do not return them.
  if (!ReadPicHead()) return false;
  m_bLoad = true;
  m_initialized = true;
  // Called after the flags are set, so the callback can already query frames or build sprites.
  if (m_loadcallback) {
    auto callback = std::exchange(m_loadcallback, nullptr);
    callback(m_FileName);
  }
  return true;
}

bool ManPicFile::ReadPicHead() {
  if (!m_picStream) return false;
  DataReader& br = *m_picStream;
  try {
    m_ManHeader.Flag = br.ReadUInt32();
    // The table holds animation numbers counted from 1, and 0 means there is none for that action
    // and direction.
    for (auto& row : m_ManHeader.AniInd)
      for (auto& v : row) v = br.ReadUInt16();
    m_ManHeader.AniCount = br.ReadInt32();
  } catch (const DataReader::EndOfStream&) {
    return Fail("header cut short");
  }
  // Each block takes at least 14 bytes, so a count the file cannot hold runs
  // into its end below; nothing is reserved for it up front.
  for (int32_t i = 0; i < m_ManHeader.AniCount; ++i) {
    auto single = std::make_unique<ManPicSingle>();
    // Every animation shares the one reader. The blocks follow each other, so LoadManPicSingleHead
    // has to leave the position at the start of the next block.
    single->m_Reader = m_picStream;
    if (!single->LoadManPicSingleHead(br)) return Fail("animation header cut short");
    m_manpiclist.push_back(std::move(single));
  }
  return true;
}

bool ManPicFile::Fail(const char* why) {
  Log::Warning("LoadManPicFile Fail:" + m_filepath + " (" + why + ")");
  // Gives up this object's share of the reader. The result is false in every case, so a parsing
  // step can fail and log in one return statement.
  m_picStream.reset();
  return false;
}

// ---- queries -------------------------------------------------------------------

int32_t ManPicFile::GetActDirPicidx(int32_t aAct, int32_t aDir) const {
  // Out-of-range arguments give 0, the same answer as an empty table entry, so callers need a
  // single test.
  if (aAct < 0 || aDir < 0 || aAct >= sManHeader::kActions || aDir >= sManHeader::kDirections) return 0;
  return m_ManHeader.AniInd[static_cast<size_t>(aAct)][static_cast<size_t>(aDir)];
}

bool ManPicFile::GetManPicIdx(int32_t aAct, int32_t aDir, int32_t& aPicidx) const {
  // Set even when the result is false, so the caller may see a number that has no animation behind
  // it.
  aPicidx = GetActDirPicidx(aAct, aDir);
  // With three animations the numbers 1 to 3 pass, while 0 and 4 are refused.
  return m_bLoad && aPicidx > 0 && aPicidx <= static_cast<int32_t>(m_manpiclist.size());
}

ManPicSingle* ManPicFile::Animation(int32_t aAct, int32_t aDir) const {
  int32_t idx = 0;
  if (!GetManPicIdx(aAct, aDir, idx)) return nullptr;
  // The table counts from 1 and the list from 0, so number 3 is slot 2.
  return m_manpiclist[static_cast<size_t>(idx - 1)].get();
}

ManPicSingle* ManPicFile::DrawnAnimation(int32_t aAct, int32_t aDir) const {
  if (auto* a = Animation(aAct, aDir)) return a;
  // Used for drawing and sprites only. The size, position and frame count queries call Animation
  // directly and answer 0 for a missing action, even where a resting picture would be drawn.
  return Animation(Action_Rest, aDir);
}

int32_t ManPicFile::GetFrameCount(int32_t aAct, int32_t aDir) const {
  const auto* a = Animation(aAct, aDir);
  return a ? a->piccount() : 0;
}
int32_t ManPicFile::GetShowPosX(int32_t aAct, int32_t aDir) const {
  const auto* a = Animation(aAct, aDir);
  return a ? a->PosX() : 0;
}
int32_t ManPicFile::GetShowPosY(int32_t aAct, int32_t aDir) const {
  const auto* a = Animation(aAct, aDir);
  return a ? a->PosY() : 0;
}
int32_t ManPicFile::GetXOffset(int32_t aAct, int32_t aDir) const {
  const auto* a = Animation(aAct, aDir);
  return a ? a->XOffset() : 0;
}
int32_t ManPicFile::GetYOffset(int32_t aAct, int32_t aDir) const {
  const auto* a = Animation(aAct, aDir);
  return a ? a->YOffset() : 0;
}
int32_t ManPicFile::GetShowPicWidth(int32_t aAct, int32_t aDir) const {
  const auto* a = Animation(aAct, aDir);
  return a ? a->PicWidth() : 0;
}
int32_t ManPicFile::GetShowPicHeight(int32_t aAct, int32_t aDir) const {
  const auto* a = Animation(aAct, aDir);
  return a ? a->PicHeight() : 0;
}
int32_t ManPicFile::GetShowNewHeight(int32_t aAct, int32_t aDir) const {
  const auto* a = Animation(aAct, aDir);
  return a ? a->NewHeight() : 0;
}
uint32_t ManPicFile::GetShowDrawFlag(int32_t aAct, int32_t aDir) const {
  const auto* a = Animation(aAct, aDir);
  return a ? a->DrawFlag() : 0;
}

bool ManPicFile::NextFrameIdx(int32_t aAct, int32_t aDir, int32_t& aFrameIdx) const {
  if (!m_bLoad) return false;
  ++aFrameIdx;
  const auto* a = Animation(aAct, aDir);
  if (!a) {
    aFrameIdx = 0;
    return false;
  }
  // Wraps to the start: with 4 frames, 3 is raised to 4 and becomes 0. A negative index also ends
  // at 0.
  if (aFrameIdx >= a->piccount() || aFrameIdx < 0) aFrameIdx = 0;
  return true;
}

// ---- drawing -------------------------------------------------------------------

bool ManPicFile::SetRawToTexture(std::span<uint8_t> destRaw, int64_t aStart, int32_t aWidth, int32_t aHeight,
                                 int32_t aAct, int32_t aDir, int32_t aFrameidx, bool bPicDataOnley,
                                 bool bSingleLayer) {
  if (destRaw.empty() || !m_bLoad) return false;
  auto* a = DrawnAnimation(aAct, aDir);
  if (!a) return false;
  // An index outside the animation falls back to its first frame instead of failing the draw.
  if (aFrameidx < 0 || aFrameidx >= a->piccount()) aFrameidx = 0;
  if (!a->DrawRawData(destRaw, aStart, aWidth, aHeight, aFrameidx, bPicDataOnley, bSingleLayer)) {
    Log::Error("SetRawToTexture Error, filename:" + m_FileName);
    return false;
  }
  return true;
}

// ---- atlas packing ---------------------------------------------------------------

bool ManPicFile::GetRect(std::vector<engine::Rect>& rects, engine::Rect& require) {
  const float w = require.width, h = require.height;
  for (size_t i = 0; i < rects.size(); ++i) {
    // Copied, not referenced, because the erase below removes the element it comes from.
    const engine::Rect r = rects[i];
    if (r.width < w || r.height < h) continue;
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
    require.x = r.x;
    require.y = r.y;
    // The space left over is cut in one of two ways. Here the right piece is as high as the
    // request and the top piece has the full width; in the second way the right piece has the full
    // height and the top piece is as wide as the request.
    const engine::Rect aRight{r.x + w, r.y, r.width - w, h}, aTop{r.x, r.y + h, r.width, r.height - h};
    const engine::Rect bRight{r.x + w, r.y, r.width - w, r.height}, bTop{r.x, r.y + h, w, r.height - h};
    const float sumA = aRight.width + aRight.height + aTop.width + aTop.height;
    const float sumB = bRight.width + bRight.height + bTop.width + bTop.height;
    // The smaller sum wins, which comes down to using B when more width than height is left over.
    // A 100 by 50 request in 512 by 512 gives 1436 for A and 1486 for B, so A is used, leaving 412
    // by 50 and 512 by 462.
    const bool useB = sumA > sumB;
    for (const auto& piece : {useB ? bRight : aRight, useB ? bTop : aTop})
      if (piece.width > 0 && piece.height > 0) rects.push_back(piece);
    return true;
  }
  return false;
}

void ManPicFile::FilleSpriteRect(std::span<uint8_t> textureByte, int32_t textureWidth,
                                 std::span<const uint8_t> spriteByte, int32_t dstX, int32_t dstY, int32_t srcW,
                                 int32_t srcH) {
  if (textureWidth <= 0 || srcW <= 0 || srcH <= 0 || dstX < 0 || dstY < 0 || dstX >= textureWidth) return;
  // Whole rows that the buffer really holds, so a short buffer limits the copy and not the
  // caller's idea of its height.
  const int64_t rows = static_cast<int64_t>(textureByte.size()) / (int64_t{textureWidth} * 4);
  // Columns beyond the right edge are cut off, while the source offset below still steps by the
  // full srcW, so the rows stay aligned.
  const int32_t cols = std::min(srcW, textureWidth - dstX);
  for (int32_t j = 0; j < srcH && dstY + j < rows; ++j) {
    const size_t from = static_cast<size_t>(j) * static_cast<size_t>(srcW) * 4;
    if (from + static_cast<size_t>(cols) * 4 > spriteByte.size()) break;
    // Four bytes a pixel: in a texture 512 wide, dstX 3 and dstY 2 start at (2 * 512 + 3) * 4 =
    // 4108.
    const size_t to = (static_cast<size_t>(dstY + j) * static_cast<size_t>(textureWidth) + static_cast<size_t>(dstX)) * 4;
    std::memcpy(textureByte.data() + to, spriteByte.data() + from, static_cast<size_t>(cols) * 4);
  }
}

// ---- sprites ---------------------------------------------------------------------

namespace {
constexpr int kAtlasSize = 512;  // the display's RoleAtlasSize

std::string Stem(const std::string& name) {
  const auto slash = name.find_last_of('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const auto dot = base.find_last_of('.');
  // Only the last extension goes: "a/b.1.x" gives "b.1".
  return dot == std::string::npos ? base : base.substr(0, dot);
}
}  // namespace

void ManPicFile::FinishAtlas(const std::shared_ptr<engine::Texture>& atlas) {
  // Uploads the whole shared buffer, so it has to run before the buffer is zeroed for the next
  // atlas.
  atlas->LoadRawTextureData(textureBuffer);
  atlas->Compress(true);
  atlas->Apply(false, true);
}

void ManPicFile::LoadAllAsSprite(bool freeBinaryData, bool reset) {
  if (!m_bLoad) return;
  if (!manpicSpriteList.empty()) {
    // Sprites that exist are rebuilt only on request and only while the file's bytes are still
    // held; after freeBinaryData the old sprites stay.
    if (!(reset && m_picStream)) return;
    manpicSpriteList.clear();
    m_atlases.clear();
  }
  const int S = kAtlasSize;
  textureBuffer.resize(static_cast<size_t>(S) * S * 4);
  std::shared_ptr<engine::Texture> atlas;
  std::vector<engine::Rect> free;
  int atlasNo = -1;
  const std::string stem = Stem(m_FileName);
  std::vector<uint8_t> scratch;
  for (size_t i = 0; i < m_manpiclist.size(); ++i) {
    ManPicSingle& a = *m_manpiclist[i];
    // One list per animation, in the order of m_manpiclist, which GetSprite relies on. A frame
    // that is skipped or fails keeps an empty slot, so the frame numbers do not shift.
    auto& sprites = manpicSpriteList.emplace_back(a.m_picFileHeaders.size());
    for (size_t k = 0; k < a.m_picFileHeaders.size(); ++k) {
      const sPicFileHeader& h = a.m_picFileHeaders[k];
      try {
        const auto px = a.FramePixels(static_cast<int32_t>(k), scratch);
        if (px.empty()) throw std::runtime_error("the frame's pixels cannot be read");
        // Two pixels more each way than the sprite itself, which leaves a gap to the neighbours in
        // the atlas.
        engine::Rect r{0, 0, static_cast<float>(h.NewWidth + 2), static_cast<float>(h.NewHeight + 2)};
        // The free list starts empty, so the first frame comes through here and creates the first
        // atlas. Later, a frame that does not fit closes the current atlas, and its remaining
        // space is given up.
        if (!GetRect(free, r)) {
          if (atlas) FinishAtlas(atlas);
          ++atlasNo;
          atlas = engine::Texture::Create(S, S, stem + "_" + std::to_string(atlasNo));
          m_atlases.push_back(atlas);
          free = {engine::Rect{0, 0, static_cast<float>(S), static_cast<float>(S)}};
          std::fill(textureBuffer.begin(), textureBuffer.end(), 0);
          // Fails even in an empty atlas when a side is over 510 pixels, since 511 + 2 exceeds
          // 512; that frame gets no sprite.
          if (!GetRect(free, r)) {
            Log::Error("Create Role Atlas Error");
            continue;
          }
        }
        // Must come before the pivot, which divides by both sizes.
        if (h.NewWidth == 0 || h.NewHeight == 0) continue;  // nothing to show
        const int x = static_cast<int>(r.x), y = static_cast<int>(r.y);
        FilleSpriteRect(textureBuffer, S, px, x, y, h.NewWidth, h.NewHeight);
        // The pivot is a fraction of the sprite's size. A horizontal sum of -20 over a width of 40
        // gives 0.5; the vertical part starts from the full height and takes AddY off.
        const glm::vec2 pivot(
            -static_cast<float>(h.AddX + h.XOffset + a.PosX()) / h.NewWidth,
            static_cast<float>(h.NewHeight + h.YOffset + a.PosY() - h.AddY) / h.NewHeight);
        sprites[k] = engine::Sprite::Create(atlas, engine::Rect{r.x, r.y, float(h.NewWidth), float(h.NewHeight)}, pivot,
                                            100.0f, stem + "_" + std::to_string(i) + "_" + std::to_string(k));
      } catch (const std::exception& e) {
        // Caught for each frame, so one unreadable frame does not stop the rest.
        Log::Error(fmt::format("LoadPNGBytes \"{0}\" Fail !! Exception : {1}", m_FileName, e.what()));
      }
    }
  }
  // The loop uploads an atlas only when the next one is needed, so the last is still waiting here.
  if (atlas) FinishAtlas(atlas);
  if (freeBinaryData) {
    m_picStream.reset();
    // Each animation holds its own share of the reader, so the bytes are not released until these
    // are dropped too.
    for (auto& a : m_manpiclist) a->m_Reader.reset();
  }
}

std::shared_ptr<engine::Sprite> ManPicFile::GetSprite(int32_t aAct, int32_t aDir, int32_t aFrameidx) const {
  if (manpicSpriteList.empty()) return nullptr;
  const ManPicSingle* a = DrawnAnimation(aAct, aDir);
  if (!a) return nullptr;
  // The animation's position is found by comparing pointers, because DrawnAnimation may have
  // returned the resting one instead of the one asked for.
  size_t i = 0;
  while (i < m_manpiclist.size() && m_manpiclist[i].get() != a) ++i;
  if (i >= manpicSpriteList.size()) return nullptr;
  const auto& sprites = manpicSpriteList[i];
  if (aFrameidx < 0 || aFrameidx >= static_cast<int32_t>(sprites.size())) aFrameidx = 0;
  return sprites.empty() ? nullptr : sprites[static_cast<size_t>(aFrameidx)];
}

void ManPicFile::ClearManPic() {
  manpicSpriteList.clear();
  m_atlases.clear();
  m_manpiclist.clear();
  m_picStream.reset();
  // Clearing the index table along with the list leaves no number that points at a removed
  // animation.
  m_ManHeader = sManHeader{};
  m_bLoad = false;
}

}  // namespace orv
