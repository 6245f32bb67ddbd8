// SPDX-License-Identifier: MIT
// Assets: engine objects made from the bytes of a bundle entry or a built-in
// resource file. Textures, sprites and materials are the drawing layer's own
// objects; the kinds that only keep bytes (text, font, audio, navigation
// data) derive from Asset.
//
// Ownership: whoever uses an asset keeps a shared_ptr (scene components do);
// scripts and caches keep Handles. The engine's own list of loaded assets
// (Resources) keeps each alive until Resources::UnloadUnusedAssets finds that
// nobody else holds it, or until it is destroyed (Engine::Destroy; a bundle
// unloaded with its objects does that), after which every Handle reads null.
#pragma once

#include <cstddef>
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/io/ByteBuffer.h"

namespace orv::engine {

// The kinds of asset; the numbers are the type byte of a bundle entry
// (docs/formats/bundle.md).
enum class AssetType : uint8_t {
  Any = 0,  // in a query: every type
  Texture = 1,
  Sprite = 2,
  SpriteAtlas = 3,
  TextAsset = 4,
  AudioClip = 5,
  Material = 6,
  Font = 7,
  NavMeshData = 8,
  ObjectTemplate = 9,
};
inline constexpr uint8_t kAssetTypeCount = 10;

// "Texture", "Sprite", ... ("Any" for Any, "" for a value outside the list).
const char* AssetTypeName(AssetType type);
// The type of a name as AssetTypeName writes it; nothing when unknown.
std::optional<AssetType> AssetTypeFromName(std::string_view name);

class Asset : public Object {
 public:
  Asset(AssetType type, std::string name);
  ~Asset() override;

  AssetType type() const { return type_; }
  // [Unit: bytes] Memory held by the asset's data.
  virtual size_t byteSize() const { return 0; }

 private:
  AssetType type_;
};

// The bytes of one asset and what it was stored as; what a decoder receives.
struct AssetSource {
  std::string name;  // the entry's path ("textures/hero.png"); assets are named by its stem
  AssetType type = AssetType::Any;
  uint8_t flags = 0;
  ByteBuffer bytes;
  // Looks up another asset by name for references (templates); may be empty.
  std::function<std::shared_ptr<Object>(const std::string& name, AssetType type)> resolve;
};

// Makes the asset of a source as the type asks (a texture entry asked for as
// a sprite gives a sprite over the whole texture). nullptr, with an error
// line naming the asset, when the bytes do not decode or the type does not
// fit.
std::shared_ptr<Object> DecodeAsset(AssetSource source, AssetType wanted);
// What the type registry's asset fields hold for an asset kind ("Font",
// "Sprite", "Texture", "Material", or an AssetType name): the object that
// `find` gives for the name, as that field's smart pointer (a font asset
// gives its Font); empty when none fits.
std::any AssetForKind(std::string_view kind, const std::string& name,
                      const std::function<std::shared_ptr<Object>(const std::string&, AssetType)>& find);
// The type of an asset object (Any for objects that are not assets).
AssetType AssetTypeOf(const Object& object);
// [Unit: bytes] Memory an asset object holds (pixels, bytes).
size_t AssetByteSize(const Object& object);

// The asset name of an entry path: the file name without its last extension.
std::string AssetStem(std::string_view path);

}  // namespace orv::engine
