// SPDX-License-Identifier: MIT
#include "engine/assets/NavMeshData.h"

namespace orv::engine {

NavMeshData::NavMeshData(std::string name, std::vector<uint8_t> bytes)
    : Asset(AssetType::NavMeshData, std::move(name)), bytes_(std::move(bytes)) {}

// Swapping with an empty vector gives the memory back; clear() would keep the capacity that
// byteSize() reports.
void NavMeshData::ReleaseResources() { std::vector<uint8_t>().swap(bytes_); }

}  // namespace orv::engine
