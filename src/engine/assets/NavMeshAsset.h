// SPDX-License-Identifier: MIT
// Navigation data as stored in a bundle: the bytes of a prebuilt navigation
// mesh (engine/nav/NavMeshData.h has their form). navMeshData() reads them,
// checked, on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/TypeInfo.h"

namespace orv::engine {

class NavMeshData;

class NavMeshAsset final : public Asset {
 public:
  // Scripts see the object as what it is, wherever it is handed out.
  const TypeInfo& Type() const override { return TypeOf<NavMeshAsset>(); }
  NavMeshAsset(std::string name, ByteBuffer bytes);

  const ByteBuffer& bytes() const { return bytes_; }
  // nullptr (with an error line) when the bytes are not valid navigation data.
  std::shared_ptr<NavMeshData> navMeshData();
  size_t byteSize() const override { return bytes_.size(); }

 protected:
  void ReleaseResources() override;

 private:
  ByteBuffer bytes_;
  std::shared_ptr<NavMeshData> data_;
};

}  // namespace orv::engine
