// SPDX-License-Identifier: MIT
// Navigation data as stored (the bytes a navigation mesh is built from). The
// navigation facade checks them before use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace orv::engine {

class NavMeshData final : public Asset {
 public:
  NavMeshData(std::string name, std::vector<uint8_t> bytes);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t byteSize() const override { return bytes_.capacity(); }

 protected:
  void ReleaseResources() override;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace orv::engine
