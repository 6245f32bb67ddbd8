// SPDX-License-Identifier: MIT
#include "engine/assets/NavMeshAsset.h"

namespace orv::engine {

NavMeshAsset::NavMeshAsset(std::string name, std::vector<uint8_t> bytes)
    : Asset(AssetType::NavMeshData, std::move(name)), bytes_(std::move(bytes)) {}

void NavMeshAsset::ReleaseResources() { std::vector<uint8_t>().swap(bytes_); }

}  // namespace orv::engine
