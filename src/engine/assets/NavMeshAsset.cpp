// SPDX-License-Identifier: MIT
#include "engine/assets/NavMeshAsset.h"

#include "engine/core/Log.h"
#include "engine/nav/NavMeshData.h"

namespace orv::engine {

NavMeshAsset::NavMeshAsset(std::string name, ByteBuffer bytes)
    : Asset(AssetType::NavMeshData, std::move(name)), bytes_(std::move(bytes)) {}

std::shared_ptr<NavMeshData> NavMeshAsset::navMeshData() {
  // Valid data is read once and then shared. A failure is not cached: another call parses and logs
  // again, while empty bytes give nullptr without a log line.
  if (data_ || bytes_.empty()) return data_;
  std::string error;
  data_ = NavMeshData::FromBytes(bytes_.data(), bytes_.size(), &error);
  if (!data_) Log::Error("Navigation data " + name() + ": " + error);
  return data_;
}

void NavMeshAsset::ReleaseResources() {
  // Callers that still hold the shared pointer keep their navigation data alive.
  data_.reset();
  bytes_.Release();
}

}  // namespace orv::engine
