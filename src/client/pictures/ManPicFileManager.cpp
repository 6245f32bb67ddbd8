// SPDX-License-Identifier: MIT
#include "client/pictures/ManPicFileManager.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace orv {

using engine::Log;

namespace {
// One completion callback, made once and reused for every load.
const ManPicLoadCallback& Completion() {
  static const ManPicLoadCallback cb = [](const std::string& name) { ManPicFileManager::LoadManPicCallBack(name); };
  return cb;
}
}  // namespace

void ManPicFileInfo::LoadPicFile(const std::string& aName, ManPicLoadCallback acallback) {
  m_UseCount = 0;
  m_ManPicFile = std::make_shared<ManPicFile>();
  m_ManPicFile->LoadManPic(aName, std::move(acallback));
}

std::shared_ptr<ManPicFile> ManPicFileInfo::GetManPic() {
  ++m_UseCount;
  return m_ManPicFile;
}

void ManPicFileInfo::ClearManPicFile() {
  m_UseCount = 0;
  if (m_ManPicFile) m_ManPicFile->ClearManPic();
  m_ManPicFile.reset();
}

void ManPicFileManager::LoadManPic(const std::string& aname, ManPicRequestLoadCallback acallback, lua::Args args) {
  auto it = manPicFiles.find(aname);
  if (it != manPicFiles.end() && it->second) {
    ManPicFileInfo& info = *it->second;
    if (info.GetManPic()) {  // this lookup counts one use
      const bool loaded = info.GetManPic()->m_bLoad;
      info.UnUse();
      if (loaded) {
        if (acallback) acallback(aname, info.GetManPic(), args);
        return;
      }
      Queue(aname, std::move(acallback), std::move(args));
      return;
    }
  }
  Queue(aname, std::move(acallback), std::move(args));
  auto info = std::make_unique<ManPicFileInfo>();
  ManPicFileInfo* raw = info.get();
  manPicFiles[aname] = std::move(info);
  // The load's first step runs now and may call LoadManPicCallBack before
  // this returns.
  raw->LoadPicFile(aname, Completion());
}

void ManPicFileManager::LoadManPicCallBack(const std::string& aname) {
  auto it = manPicFiles.find(aname);
  if (it != manPicFiles.end() && it->second && !it->second->bLoad()) {
    it->second->ClearManPicFile();
    manPicFiles.erase(it);
  }
  // Newest first, over the requests present now. A handler may request
  // files itself (appending, and those are not visited here) or end other
  // loads at once (removing their requests), so each request is looked up
  // again by its serial before it is answered.
  std::vector<uint64_t> serials;
  for (auto r = manPicRequestList.rbegin(); r != manPicRequestList.rend(); ++r)
    if (r->filename == aname) serials.push_back(r->serial);
  for (uint64_t serial : serials) {
    auto at = std::find_if(manPicRequestList.begin(), manPicRequestList.end(),
                           [serial](const ManPicRequestHandler& r) { return r.serial == serial; });
    if (at == manPicRequestList.end()) continue;
    ManPicRequestHandler request = std::move(*at);
    manPicRequestList.erase(at);
    if (!request.handler) continue;
    std::shared_ptr<ManPicFile> file;
    auto found = manPicFiles.find(aname);
    if (found != manPicFiles.end() && found->second) file = found->second->GetManPic();
    request.handler(aname, file, request.args);
  }
}

void ManPicFileManager::Queue(const std::string& aname, ManPicRequestLoadCallback acallback, lua::Args args) {
  manPicRequestList.push_back({aname, std::move(acallback), std::move(args), ++nextSerial_});
}

void ManPicFileManager::UnUseManPic(const std::string& name) {
  if (name.empty()) return;
  auto it = manPicFiles.find(name);
  if (it == manPicFiles.end()) return;
  if (!it->second) {
    Log::Error("ManPicFileManager UnUseManPic ManPicFile is null name:" + name);
    return;
  }
  it->second->UnUse();
}

void ManPicFileManager::ClearManPic() {
  for (auto& [name, info] : manPicFiles)
    if (info) info->ClearManPicFile();
  manPicFiles.clear();
}

void ManPicFileManager::ClearUnusedManPic() {
  for (auto it = manPicFiles.begin(); it != manPicFiles.end();) {
    if (it->second && it->second->m_UseCount == 0) {
      it->second->ClearManPicFile();
      it = manPicFiles.erase(it);
    } else {
      ++it;
    }
  }
  // Atlas textures and sprites of the dropped files that nothing holds now.
  engine::Resources::UnloadUnusedAssets();
}

ManPicFileInfo* ManPicFileManager::GetManPicFileInfo(const std::string& name) {
  auto it = manPicFiles.find(name);
  return it == manPicFiles.end() ? nullptr : it->second.get();
}

}  // namespace orv
