// SPDX-License-Identifier: MIT
// Where the scripts come from, as the Lua host sees it: a narrow face of the
// resource system.
//
// Whether the client runs from the packaged files and the server's resource
// version are the resource system's (`OrvResource.LoadFromStreamingAsset`,
// `OrvResource.resourceVersion`). The script package is brought up to date by
// the update pipeline (`OrvResource.UpdateDataByUrl`); a test or a tool may
// install another updater, which brings the listed script files up to date
// and calls `done` when they are in place.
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
  // downloaded ones (OrvResource.LoadFromStreamingAsset).
  static bool LoadFromStreamingAsset();
  // The server's resource version text, "" until the version check ran.
  static std::string resourceVersion();

  // nullptr restores the update pipeline.
  static void SetUpdater(Updater updater);
  // The installed updater, or the update pipeline when none is.
  static Updater updater();

  // The packaged script folder: the streaming-assets folder + "/Lua".
  static std::string StreamingAssetsLuaPath();
};

}  // namespace orv
