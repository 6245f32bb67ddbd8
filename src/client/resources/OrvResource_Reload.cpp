// SPDX-License-Identifier: MIT
// Moving the resource system between whole states: the copy of the packaged
// initial asset set on a fresh installation, the release of every loaded
// bundle, and the release wait that Artifact.Restart runs before the boot
// stages start again.
#include <filesystem>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "client/core/Coroutines.h"
#include "client/core/FileHelper.h"
#include "client/resources/OrvResource.h"
#include "client/resources/ResourceText.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/io/SafePath.h"
#include "engine/platform/Application.h"
#include "engine/web/WebRequest.h"

namespace orv {

namespace fs = std::filesystem;
using engine::Log;

namespace {

constexpr const char* kInitialAssetFolder = "InitialAsset/AssetsBundles_ANDROID";

std::string AsAddress(const std::string& path) {
  return path.find("://") == std::string::npos ? "file://" + path : path;
}

bool LocalFileExists(const char* name) {
  std::error_code ec;
  return fs::exists(fs::path(engine::Application::persistentDataPath()) / name, ec);
}

}  // namespace

engine::Routine OrvResource::DecompressStreammingAssetBundle() {
  if (m_State == EState::LoadDataError || m_State == EState::SaveDataError || LocalFileExists("BasePackageList.txt") ||
      LocalFileExists("ResourceList.txt")) {
    initialized = true;
    co_return;
  }
  Log::Warning("DecompressStreammingAssetBundle Satrt");
  BundleContainer index;
  try {
    index.Parse(ReadTextFormStreammingAssetPath(std::string(kInitialAssetFolder) + "/ResourceList.txt"));
  } catch (const std::exception& e) {
    Log::Error(std::string("Packaged resource index unreadable: ") + e.what());
  }
  const std::string folder = GetStreamingAssetsPath(kInitialAssetFolder);
  auto listReq = engine::WebRequest::Get(AsAddress(restext::Trim(folder + "/InitialAssetList.txt")))->Send();
  co_yield listReq;
  if (listReq->result() != engine::WebRequest::Result::Success) {
    Log::Error(listReq->url() + " : " + listReq->error());
    initialized = true;
    co_return;
  }
  const auto lines = restext::Split(listReq->text(), '\n');
  int copied = 0;
  decompressStreamAssetProgress = 0;
  for (const auto& raw : lines) {
    const std::string line = restext::Trim(raw);
    if (line.empty()) continue;
    if (!engine::IsSafeRelativePath(line)) {
      Log::Error("List Item Refused!! item:" + line);
      continue;
    }
    auto req = engine::WebRequest::Get(AsAddress(folder + "/" + line))->Send();
    co_yield req;
    if (req->result() != engine::WebRequest::Result::Success) continue;
    const fs::path target = fs::path(engine::Application::persistentDataPath()) / line;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const auto& data = req->data();
    if (const std::string err = FileHelper::ReplaceFile(
            target.string(), std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        !err.empty()) {
      Log::Error("Copy " + line + " Fail. " + err);
      continue;
    }
    ++copied;
    decompressStreamAssetProgress = static_cast<float>(copied) / static_cast<float>(lines.size());
  }
  index.version.clear();
  WriteText("ResourceList.txt", index.ToJsonText(), true);
  engine::Resources::UnloadUnusedAssets();
  co_yield nullptr;
  RunGarbageCollection();
  decompressStreamAssetProgress = 0;
  initialized = true;
}

void OrvResource::UnloadAllAsset() {
  if (!HasInstance()) return;
  for (auto& [key, req] : bundleRequests) req.lockName.reset();
  for (auto& [key, req] : assetRequests) req.lockName.reset();
  unloadRequests.clear();
  for (auto& [file, bundle] : m_BuList)
    if (bundle) bundle->Unload(false);
  m_BuList.clear();
  engine::Resources::UnloadUnusedAssets();
  RunGarbageCollection();
#if defined(__GLIBC__)
  // Everything was let go at once: give the freed pages back to the system
  // rather than keep them in the allocator for a heap that may not grow again.
  malloc_trim(0);
#endif
}

engine::Routine OrvResource::ReleaseWait() {
  IsReleasing = true;
  // The first check happens in the frame the task starts.
  while (!bundleRequests.empty()) co_yield nullptr;
  IsReleasing = false;
}

void OrvResource::PrepareReload() {
  initialized = false;
  UnloadAllAsset();
  Coroutines::Start(ReleaseWait());
}

}  // namespace orv
