// SPDX-License-Identifier: MIT
// AssetBundle as scripts see it: AssetBundle.LoadFromFile(path), LoadAsset(name),
// Contains(name), Unload(unloadAllLoadedObjects).
#include "engine/assets/AssetBundle.h"
#include "luabind/Class.h"
#include "luabind/engine/AssetBinders.h"

namespace orv::lua {

// Gives scripts the life of a bundle: a static call opens one from a path, methods on the result
// look assets up by name, and Unload ends it. Opening hands its failure to the script as nil, so a
// script has to test the result before calling a method on it.
void BindAssetBundle() {
  // The lambdas settle on std::string parameters taken by value, while Unload is bound directly
  // and takes its flag from the script.
  Class<engine::AssetBundle>("AssetBundle")
      .Doc("An open bundle file; it stays open until it is unloaded.")
      .Base<engine::Object>()
      .Static("LoadFromFile", +[](std::string path) { return engine::AssetBundle::LoadFromFile(path); })
      .Doc("Opens a bundle file; nil when it cannot be read or fails its checks.", {"path"})
      .Method("LoadAsset",
              +[](engine::AssetBundle& b, std::string name) { return b.LoadAsset(name); })
      .Doc("The asset of that name (path or file name without extension), or nil.", {"name"})
      .Method("Contains", +[](const engine::AssetBundle& b, std::string name) { return b.Contains(name); })
      .Doc("Whether the bundle has an asset of that name.", {"name"})
      .Method("Unload", &engine::AssetBundle::Unload)
      .Doc("Closes the bundle; with true also destroys the assets taken from it.", {"unloadAllLoadedObjects"});
}

}  // namespace orv::lua
