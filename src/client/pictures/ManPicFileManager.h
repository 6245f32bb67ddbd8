// SPDX-License-Identifier: MIT
// The shared cache of open picture files, keyed by the requested resource
// name (exact, case-sensitive). The first request of a name starts loading
// it; requests arriving while it loads queue up and are answered, newest
// first, when the load ends; later requests are answered at once. Each entry
// counts its uses; ClearUnusedManPic frees the ones nobody uses, ClearManPic
// frees all. A load that fails removes its entry (so a later request tries
// again) and answers every queued requester once, with no file.
//
// Class-wide state, main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/pictures/ManPicFile.h"
#include "luabind/Value.h"

namespace orv {

// The cache hands a file (or none, when loading failed) to a requester;
// args come back unchanged.
using ManPicRequestLoadCallback =
    std::function<void(const std::string& aName, const std::shared_ptr<ManPicFile>& afile, const lua::Args& args)>;

class ManPicFileInfo {
 public:
  std::shared_ptr<ManPicFile> m_ManPicFile;
  int32_t m_UseCount = 0;

  void LoadPicFile(const std::string& aName, ManPicLoadCallback acallback);
  // The file, counting one use.
  std::shared_ptr<ManPicFile> GetManPic();
  void UnUse() { --m_UseCount; }
  void ClearManPicFile();
  bool bLoad() const { return m_ManPicFile && m_ManPicFile->m_bLoad; }
  std::string FileName() const { return m_ManPicFile ? m_ManPicFile->m_FileName : std::string(); }
  bool canRemove() const { return m_UseCount == 0; }
};

struct ManPicRequestHandler {
  std::string filename;
  ManPicRequestLoadCallback handler;  // may be empty
  lua::Args args;
  uint64_t serial = 0;  // tells requests apart while the completion walks the list
};

class ManPicFileManager {
 public:
  // Format constants.
  static constexpr int32_t ManHeader_AniInd_1 = 13;
  static constexpr int32_t ManHeader_AniInd_2 = 8;
  static constexpr int32_t PicFileHeader_PicName = 40;
  // Display constants.
  static constexpr int32_t BaseRoleSize = 256;
  static constexpr int32_t RoleColorSize = 4;
  static constexpr int32_t DOLL_LEVEL = 12;
  static constexpr int32_t DOLL_LEVEL2 = 5;
  static constexpr int32_t Base2DRoleWidth = 384;
  static constexpr int32_t Base2DRoleHeight = 620;

  // Requests a file; the answer comes through acallback (at once when it is
  // loaded, otherwise when its load ends; possibly inside this call).
  static void LoadManPic(const std::string& aname, ManPicRequestLoadCallback acallback, lua::Args args = {});
  // A holder releases a file it received.
  static void UnUseManPic(const std::string& name);
  // Drops every cached file. Queued requests stay; they are answered with no
  // file when their loads end.
  static void ClearManPic();
  // Drops every file whose use count is 0.
  static void ClearUnusedManPic();
  // The entry, or nullptr (no counting).
  static ManPicFileInfo* GetManPicFileInfo(const std::string& name);
  // A file's load ended (the completion of every load).
  static void LoadManPicCallBack(const std::string& aname);

  static inline std::map<std::string, std::unique_ptr<ManPicFileInfo>> manPicFiles;
  static inline std::vector<ManPicRequestHandler> manPicRequestList;

 private:
  static void Queue(const std::string& aname, ManPicRequestLoadCallback acallback, lua::Args args);
  static inline uint64_t nextSerial_ = 0;
};

}  // namespace orv
