// SPDX-License-Identifier: MIT
// The asset base, the type names and the one place that turns stored bytes
// into assets by type.
#include "engine/assets/Asset.h"

#include <atomic>
#include <exception>

#include "engine/assets/AudioClip.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/NavMeshData.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"

namespace orv::engine {

namespace {
std::atomic<int> g_liveAssets{0};

constexpr const char* kTypeNames[kAssetTypeCount] = {
    "Any",      "Texture", "Sprite",      "SpriteAtlas", "TextAsset",
    "AudioClip", "Material", "Font",      "NavMeshData", "ObjectTemplate",
};
}  // namespace

const char* AssetTypeName(AssetType type) {
  const auto i = static_cast<size_t>(type);
  return i < kAssetTypeCount ? kTypeNames[i] : "";
}

std::optional<AssetType> AssetTypeFromName(std::string_view name) {
  for (size_t i = 0; i < kAssetTypeCount; ++i)
    if (name == kTypeNames[i]) return static_cast<AssetType>(i);
  return std::nullopt;
}

Asset::Asset(AssetType type, std::string name) : type_(type) {
  name_ = std::move(name);
  g_liveAssets.fetch_add(1);
}
Asset::~Asset() { g_liveAssets.fetch_sub(1); }

int Asset::LiveCount() { return g_liveAssets.load(); }

void Asset::DestroyAsset() {
  if (destroyed_) return;
  // Forget may drop the last owner: keep this object alive to the end of the call.
  const auto self = shared_from_this();
  destroyed_ = true;
  ReleaseData();
  Resources::Forget(this);
}

std::string AssetStem(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
  return std::string(file);
}

std::shared_ptr<Asset> DecodeAsset(AssetSource src, AssetType wanted) {
  const std::string name = AssetStem(src.name);
  const AssetType stored = src.type;
  auto refuse = [&](const std::string& why) -> std::shared_ptr<Asset> {
    Log::Error("Asset \"" + src.name + "\" (" + AssetTypeName(stored) + "): " + why);
    return nullptr;
  };
  if (wanted != AssetType::Any && wanted != stored) return nullptr;  // not asked for: no line
  try {
    switch (stored) {
      case AssetType::TextAsset: return std::make_shared<TextAsset>(name, std::move(src.bytes));
      case AssetType::AudioClip: {
        if (AudioClip::Sniff(src.bytes) == AudioClip::Format::Unknown) return refuse("not OGG or WAV data");
        return std::make_shared<AudioClip>(name, std::move(src.bytes));
      }
      case AssetType::Font: {
        if (!FontAsset::LooksLikeFont(src.bytes)) return refuse("not TrueType or OpenType data");
        return std::make_shared<FontAsset>(name, std::move(src.bytes));
      }
      case AssetType::NavMeshData: return std::make_shared<NavMeshData>(name, std::move(src.bytes));
      default: return refuse("no reader for this type");
    }
  } catch (const std::exception& e) {
    return refuse(e.what());
  }
}

}  // namespace orv::engine
