// SPDX-License-Identifier: MIT
// The engine's list of loaded assets, and the built-in resources: files
// packaged with the application below "<dataPath>/Resources", read through
// the same asset types as bundles.
//
// Every asset a bundle or Load makes is tracked here. UnloadUnusedAssets
// frees those that nothing outside this list holds any more (scene
// components hold theirs; Handles, which scripts keep, do not count).
// Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"

namespace orv::engine {

class Resources {
 public:
  // A built-in resource by its path below the resources folder, with or
  // without its extension ("Data/items" finds "Data/items.bytes"). The type
  // comes from the extension (AssetTypeForFile). nullptr when it is missing,
  // the path is unsafe, or the type does not fit (logged).
  static std::shared_ptr<Object> Load(std::string_view path, AssetType type = AssetType::Any);
  // "<dataPath>/Resources".
  static std::string Folder();
  // The asset type a source file is stored as, by its extension (.png .jpg
  // .jpeg: Texture; .ttf .otf: Font; .ogg .wav: AudioClip; .nav: NavMeshAsset;
  // .mat: Material; .atlas: SpriteAtlas; .prefab: ObjectTemplate (each JSON,
  // also with ".json" after it, whose asset key then keeps ".prefab");
  // anything else: TextAsset).
  static AssetType AssetTypeForFile(std::string_view path);

  // An asset by name and type among those loaded (tracked ones first, then
  // the entries of the open bundles); what the type registry's asset fields
  // resolve names with (installed when the first bundle opens or the first
  // resource loads). nullptr when none.
  static std::shared_ptr<Object> FindLoaded(const std::string& name, AssetType type);
  static void InstallAssetResolver();

  // Starts tracking an asset (bundles and Load do this).
  static void Track(const std::shared_ptr<Object>& asset);
  // Frees the tracked assets nothing else holds, and forgets destroyed ones,
  // repeatedly (a freed sprite may free its texture). Returns how many went.
  static size_t UnloadUnusedAssets();
  static size_t TrackedCount();
  // [Unit: bytes] Sum of AssetByteSize over the tracked assets.
  static size_t TrackedBytes();
};

}  // namespace orv::engine
