// SPDX-License-Identifier: MIT
// Assets of an open bundle loaded in the background: the entries are
// decompressed on a worker thread, the assets made on the main thread when
// asked for. A routine hands it back to wait for it.
#pragma once

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Routine.h"

namespace orv::engine {

class AssetBundleRequest final : public AsyncOperation {
 public:
  // [in] entries: indexes into the bundle's table, each made as `type`.
  AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::vector<size_t> entries, AssetType type);

  bool isDone() const override;
  // The first asset (nullptr when none was found or it did not decode, or
  // while running).
  std::shared_ptr<Object> asset();
  const std::vector<std::shared_ptr<Object>>& allAssets();

 private:
  struct Decoded {
    size_t index;
    ByteBuffer bytes;
    std::string error;  // empty when decoded
  };
  void Finish();

  std::shared_ptr<AssetBundle> bundle_;
  AssetType type_;
  mutable std::future<std::vector<Decoded>> work_;
  bool finished_ = false;
  std::vector<std::shared_ptr<Object>> assets_;
};

}  // namespace orv::engine
