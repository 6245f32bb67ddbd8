// SPDX-License-Identifier: MIT
#include "engine/assets/TextAsset.h"

namespace orv::engine {

// Takes over the stored bytes by move and drops them when resources are released.
TextAsset::TextAsset(std::string name, ByteBuffer bytes)
    : Asset(AssetType::TextAsset, std::move(name)), bytes_(std::move(bytes)) {}

void TextAsset::ReleaseResources() { bytes_.Release(); }

}  // namespace orv::engine
