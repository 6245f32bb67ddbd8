// SPDX-License-Identifier: MIT
// AssetBundle as scripts see it: AssetBundle.LoadFromFile(path), LoadAsset(name),
// Contains(name), Unload(unloadAllLoadedObjects).
#include "engine/assets/AssetBundle.h"
#include "luabind/Class.h"
#include "luabind/engine/AssetBinders.h"

namespace orv::lua {

void BindAssetBundle() {
  Class<engine::AssetBundle>("AssetBundle")
      .Base<engine::Object>()
      .Static("LoadFromFile", +[](std::string path) { return engine::AssetBundle::LoadFromFile(path); })
      .Method("LoadAsset",
              +[](engine::AssetBundle& b, std::string name) { return b.LoadAsset(name); })
      .Method("Contains", +[](const engine::AssetBundle& b, std::string name) { return b.Contains(name); })
      .Method("Unload", &engine::AssetBundle::Unload);
}

}  // namespace orv::lua
