// SPDX-License-Identifier: MIT
#include "engine/assets/TextAsset.h"

namespace orv::engine {

TextAsset::TextAsset(std::string name, std::vector<uint8_t> bytes)
    : Asset(AssetType::TextAsset, std::move(name)), bytes_(std::move(bytes)) {}

void TextAsset::ReleaseResources() { std::vector<uint8_t>().swap(bytes_); }

}  // namespace orv::engine
