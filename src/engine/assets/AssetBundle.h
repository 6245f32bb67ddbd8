// SPDX-License-Identifier: MIT
// An open bundle file (docs/formats/bundle.md): its table, checked whole when
// it opens, and its data, from which assets are made on demand.
//
//   auto bundle = AssetBundle::LoadFromFile(path, &error);   // or ...Async
//   auto font = bundle->LoadAsset("font_common", AssetType::Font);
//   bundle->Unload(false);  // font stays usable: it is shared
//
// A bundle stays open (and alive) until it is unloaded. An asset asked for
// twice while it lives is the same object. Unload(false)
// closes the bundle and leaves the assets taken from it to their holders;
// Unload(true) also destroys them (Engine::Destroy: Handles read null from
// the end of the frame). Assets that
// nobody holds any more are freed by Resources::UnloadUnusedAssets.
//
// Entry lookup: by the entry's path ("textures/hero.png"), else by its asset
// name (the file name without its last extension, "hero"), else by the file
// name without all its extensions ("icons" for "icons.atlas.json"); the first
// entry in table order wins. A texture entry flagged as a sprite may be asked for as a
// Sprite. Main thread only, except that the asynchronous forms read and
// decompress on a worker thread and make the assets on the main thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/BundleTable.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace orv::engine {

class AssetBundleCreateRequest;
class AssetBundleRequest;

class AssetBundle final : public Object {
 public:
  // Scripts see the object as what it is, wherever it is handed out.
  const TypeInfo& Type() const override { return TypeOf<AssetBundle>(); }
  // The file's bytes and checked table, shared with the worker threads.
  struct Data {
    std::string path;
    std::vector<uint8_t> bytes;
    BundleTable table;
  };

  // nullptr, with the reason in *error (when given), when the file cannot be
  // read or fails the checks. Nothing is logged: the caller words the failure.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string* error = nullptr);
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes, std::string name = {},
                                                     std::string* error = nullptr);
  // Reads and checks the file on a worker thread.
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(std::string path);
  // A file:// address (read like LoadFromFileAsync) or an http(s):// one
  // (fetched by a web request, then checked).
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromUrlAsync(std::string url);
  // Bundles open now (opened and not unloaded).
  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
  static size_t OpenCount();
  static void UnloadAllAssetBundles(bool unloadAllObjects);

  // Reads and checks; throws BundleError, or std::runtime_error when the file cannot be read.
  static std::shared_ptr<Data> ReadFile(const std::string& path);
  static std::shared_ptr<Data> ReadMemory(std::vector<uint8_t> bytes, std::string name);
  // An open bundle over checked data.
  static std::shared_ptr<AssetBundle> Open(std::shared_ptr<Data> data);

  ~AssetBundle() override;

  const std::string& path() const { return path_; }
  bool isLoaded() const { return static_cast<bool>(data_); }
  const std::vector<BundleEntry>& entries() const;
  bool Contains(std::string_view name) const;
  std::vector<std::string> GetAllAssetNames() const;
  // Every bundle name the entries depend on, once each, in table order.
  std::vector<std::string> GetAllDependencies() const;

  // nullptr when not found, of another type, or when it does not decode (logged).
  std::shared_ptr<Object> LoadAsset(std::string_view name, AssetType type = AssetType::Any);
  std::vector<std::shared_ptr<Object>> LoadAllAssets(AssetType type = AssetType::Any);
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string name, AssetType type = AssetType::Any);
  std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync(AssetType type = AssetType::Any);
  void Unload(bool unloadAllLoadedObjects);

  // For the requests: the entry an asset name finds (-1 when none), and the
  // asset of an entry made from its decoded bytes.
  int FindEntry(std::string_view name, AssetType type) const;
  std::vector<size_t> EntriesOfType(AssetType type) const;
  std::shared_ptr<Object> MakeAsset(size_t index, AssetType type, ByteBuffer bytes);
  const std::shared_ptr<Data>& data() const { return data_; }

 private:
  AssetBundle() = default;
  std::shared_ptr<Object> Cached(size_t index, AssetType type) const;

  std::string path_;
  std::shared_ptr<Data> data_;
  std::map<std::pair<size_t, AssetType>, std::weak_ptr<Object>> loaded_;
};

}  // namespace orv::engine
