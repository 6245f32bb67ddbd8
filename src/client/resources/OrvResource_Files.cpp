// SPDX-License-Identifier: MIT
// The text and file helpers of OrvResource: one asynchronous text download,
// the blocking downloads a few callers need, and thin local file access.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "client/core/ProjectSetting.h"
#include "client/core/FileHelper.h"
#include "client/resources/OrvResource.h"
#include "client/resources/ResourceText.h"
#include "client/resources/ResourceDeps.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace orv {

namespace fs = std::filesystem;
using engine::Log;
using engine::WebRequest;

namespace {

using restext::Trim;

// With bLocal set, the name is resolved under the asset path and trimmed; otherwise it is used
// exactly as given. Reads, writes, appends and removals all resolve names here, so the same name
// and flag reach the same file.
std::string LocalPath(const std::string& fileName, bool bLocal) {
  return bLocal ? Trim(resdeps::AssetPath(fileName)) : fileName;
}

// Returns an empty string when the file cannot be opened, so callers cannot tell that from an
// empty file.
std::string ReadWhole(const std::string& path) {
  std::string out;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return out;
  char buf[1 << 16];
  size_t n;
  std::error_code ec;
  // The size only serves to reserve memory. The loop reads until fread returns nothing, so a
  // failed or outdated size costs a reallocation, not content.
  const auto size = fs::file_size(path, ec);
  if (!ec) out.reserve(static_cast<size_t>(size));
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) out.append(buf, n);
  std::fclose(in);
  return out;
}

// Errors from creating the directories are dropped here; they show up when the caller then fails
// to write. A bare file name has no parent and is skipped.
void EnsureParent(const std::string& path) {
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
}

}  // namespace

// The "?" is added unconditionally, so the path must not carry a query of its own.
std::string OrvResource::GetUrlPath(const std::string& afilepath) {
  return resdeps::ServerUrl() + afilepath + "?" + resdeps::CacheBuster();
}

std::string OrvResource::GetLuaPath(const std::string& assetName) {
  return resdeps::ServerUrl() + "LuaScripts/" + assetName + "?" + resdeps::CacheBuster();
}

Coroutines::CoroutineInfoPtr OrvResource::DownloadText_Async(const std::string& fileName, bool withBuildCount,
                                                             bool withPlatformText,
                                                             std::function<void(const std::string&)> callback) {
  std::string name = fileName;
  // Prefixes are added from the inside out: with both flags, "a.txt" becomes
  // Project_FTP_DirNo/resourceVersion/PLATFORM_TEXT/a.txt. Swapping the two steps would change the
  // folder order.
  if (withPlatformText) name = resourceVersion + "/" + ProjectSetting::PLATFORM_TEXT + "/" + name;
  if (withBuildCount) name = std::string(ProjectSetting::Project_FTP_DirNo) + "/" + name;
  // The lambda captures nothing and takes its data by value, so address and callback live in the
  // coroutine frame. Captures would dangle, because the lambda object is gone once this function
  // returns.
  auto task = [](std::string address, std::function<void(const std::string&)> cb) -> engine::Routine {
    auto req = WebRequest::Get(address)->Send();
    co_yield req;
    std::string text;
    if (req->result() == WebRequest::Result::Success)
      text = req->text();
    else
      Log::Error("DownloadTextUWR \"" + address + "\" Fail. ");
    // Runs after a failure too, with an empty text, so a waiting caller is always released from
    // its wait if it passed a callback.
    if (cb) cb(text);
  };
  return Coroutines::Start(task(GetUrlPath(name), std::move(callback)));
}

// Blocks the calling thread. nullopt means the request failed, while an empty body still comes
// back as an empty string. A non-empty wwwpath replaces the server URL as the base.
std::optional<std::string> OrvResource::DownloadText(const std::string& fileName, bool /*withPlatformText*/,
                                                     const std::string& wwwpath) {
  const std::string address = (wwwpath.empty() ? resdeps::ServerUrl() : wwwpath) + fileName + "?" + resdeps::CacheBuster();
  auto req = WebRequest::Get(address);
  if (!req->SendBlocking()) {
    Log::Error("DownloadText \"" + address + "\" Fail. ");
    return std::nullopt;
  }
  return req->text();
}

std::shared_ptr<engine::ImageRGBA> OrvResource::DownloadTexture(const std::string& fileName, bool withPlatformText,
                                                                const std::string& wwwpath) {
  // withPlatformText matters only without a wwwpath; an explicit base is joined to the file name
  // directly.
  const std::string address = wwwpath.empty() ? resdeps::CommonPath(fileName, withPlatformText)
                                              : wwwpath + fileName + "?" + resdeps::CacheBuster();
  auto req = WebRequest::GetTexture(address);
  // A request can succeed without yielding a texture, and the pointer is dereferenced below, so
  // both are checked.
  if (!req->SendBlocking() || !req->texture()) {
    Log::Error("DownloadTexture \"" + address + "\" Fail. ");
    return nullptr;
  }
  // The caller gets its own image object, independent of the request's lifetime.
  return std::make_shared<engine::ImageRGBA>(*req->texture());
}

std::optional<std::vector<uint8_t>> OrvResource::DownloadFile(const std::string& fileName, bool /*withPlatformText*/,
                                                              const std::string& wwwpath) {
  const std::string address =
      wwwpath.empty() ? resdeps::AssetUrl(fileName) : wwwpath + fileName + "?" + resdeps::CacheBuster();
  auto req = WebRequest::Get(address);
  if (!req->SendBlocking()) {
    Log::Error("DownloadFile \"" + address + "\" Fail. ");
    return std::nullopt;
  }
  return req->TakeData();
}

// Sends the path unchanged, without the cache-busting query the download helpers add.
std::string OrvResource::ReadTextUWR(const std::string& path) {
  auto req = WebRequest::Get(path);
  if (!req->SendBlocking()) {
    Log::Error("ReadTextUWR \"" + path + "\" Fail. ");
    return {};
  }
  return req->text();
}

std::string OrvResource::ReadText(const std::string& fileName, bool bLocal) {
  const std::string path = LocalPath(fileName, bLocal);
  if (path.find("file://") != std::string::npos) return ReadTextUWR(path);
  std::error_code ec;
  // Missing files and directories yield an empty text without a log entry.
  if (!fs::is_regular_file(path, ec)) return {};
  return ReadWhole(path);
}

std::string OrvResource::GetStreamingAssetsPath(const std::string& assetName) {
  // The path operator inserts the separator, but an absolute assetName would replace the base
  // folder entirely.
  return (fs::path(engine::Application::streamingAssetsPath()) / assetName).string();
}

std::string OrvResource::ReadTextFormStreammingAssetPath(const std::string& fileName) {
  const std::string path = Trim(GetStreamingAssetsPath(fileName));
  if (path.find("://") == std::string::npos) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {};
    return ReadWhole(path);
  }
  auto req = WebRequest::Get(path);
  if (!req->SendBlocking()) {
    Log::Error(path + " : " + req->error());
    return {};
  }
  return req->text();
}

void OrvResource::WriteText(const std::string& fileName, const std::string& text, bool bLocal) {
  // Empty text leaves an existing file untouched, so this cannot be used to clear one.
  if (text.empty()) return;
  const std::string path = LocalPath(fileName, bLocal);
  EnsureParent(path);
  // Replaced through a temporary file, so a reader never sees half a file.
  if (const std::string err = FileHelper::ReplaceFile(path, text); !err.empty())
    Log::Error("WriteText " + path + " Fail. " + err);
}

bool OrvResource::AppendText(const std::string& fileName, const std::string& text, bool bLocal) {
  if (text.empty()) return true;
  const std::string path = LocalPath(fileName, bLocal);
  EnsureParent(path);
  // Append mode creates a missing file and otherwise adds at its end, directly in place.
  FILE* out = std::fopen(path.c_str(), "ab");
  bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // Buffered bytes may only reach the disk on close, so a full disk can first show here. fclose
  // stands before ok so that the file is closed even after a failed write.
  if (out) ok = std::fclose(out) == 0 && ok;
  if (!ok) Log::Error("AppendText " + path + " Fail.");
  return ok;
}

void OrvResource::RemoveFile(const std::string& fileName, bool bLocal) {
  std::error_code ec;
  // The error_code overload keeps this from throwing on file system errors, and a file that is
  // already gone is no error.
  fs::remove(LocalPath(fileName, bLocal), ec);
}

float OrvResource::getBatteryLevel() { return engine::SystemInfo::batteryLevel(); }

int32_t OrvResource::getBatteryStatus() { return static_cast<int32_t>(engine::SystemInfo::batteryStatus()); }

int32_t OrvResource::GetNetWrokStatus() {
  switch (engine::Application::internetReachability()) {
    case engine::NetworkReachability::NotReachable: return 0;
    case engine::NetworkReachability::ReachableViaLocalAreaNetwork: return 1;
    case engine::NetworkReachability::ReachableViaCarrierDataNetwork: return 2;
  }
  // Reached only for a value outside the three cases above.
  return -1;
}

}  // namespace orv
