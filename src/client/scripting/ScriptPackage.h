// SPDX-License-Identifier: MIT
// Where the scripts come from, as the Lua host sees it.
//
// Two values belong to the resource system, which fills them in once it
// exists: whether the client runs from the packaged files
// (`OrvResource.LoadFromStreamingAsset`) and the server's resource version
// (`OrvResource.resourceVersion`). Until then they live here, and the
// resource system will set them (and take them over) instead.
//
// The download path of Lua::Initialize is an extension point: the resource
// system installs an updater that brings the listed script files up to date
// and calls `done` when they are in place. With no updater installed the host
// logs that it cannot update the scripts and stays uninitialised; nothing
// pretends to download.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orv {

struct ScriptPackageRequest {
  std::string url;       // "TW/<resource version>/LuaScripts/"
  std::string listFile;  // "LuaScripts.txt"
  bool decompress = false;
  bool ask = false;
  std::vector<std::string> regexFilters;
  std::string subPath;
};

class ScriptPackage {
 public:
  using Updater = std::function<void(const ScriptPackageRequest& request, std::function<void()> done)>;

  // Run from the packaged files (the streaming-assets folder) instead of
  // downloaded ones. False until the resource system (or a developer flag)
  // says otherwise.
  static bool LoadFromStreamingAsset;
  // The server's resource version text, "" until the version check ran.
  static std::string resourceVersion;

  static void SetUpdater(Updater updater);
  static const Updater& updater();

  // The packaged script folder: the streaming-assets folder + "/Lua".
  static std::string StreamingAssetsLuaPath();
};

}  // namespace orv
