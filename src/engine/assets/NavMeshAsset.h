// SPDX-License-Identifier: MIT
// Navigation data as stored (the bytes a navigation mesh is built from). The
// navigation facade (NavMeshData::FromBytes) checks them before use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace orv::engine {

class NavMeshAsset final : public Asset {
 public:
  NavMeshAsset(std::string name, std::vector<uint8_t> bytes);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t byteSize() const override { return bytes_.capacity(); }

 protected:
  void ReleaseResources() override;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace orv::engine
