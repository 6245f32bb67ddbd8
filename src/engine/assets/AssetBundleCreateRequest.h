// SPDX-License-Identifier: MIT
// The opening of a bundle in the background; a routine hands it back to wait
// for it (co_yield request), then takes assetBundle().
#pragma once

#include <future>
#include <memory>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Routine.h"

namespace orv::engine {

class WebRequest;

class AssetBundleCreateRequest final : public AsyncOperation {
 public:
  // Reads the file at path on a worker thread.
  static std::shared_ptr<AssetBundleCreateRequest> ForFile(std::string path);
  // Fetches the address, then checks the bytes when they have arrived.
  static std::shared_ptr<AssetBundleCreateRequest> ForWeb(std::string url);

  bool isDone() const override;
  // The open bundle once done; nullptr while running or when it failed.
  std::shared_ptr<AssetBundle> assetBundle();
  // Why it failed (empty on success or while running).
  const std::string& error() const;

 private:
  struct Result {
    std::shared_ptr<AssetBundle::Data> data;
    std::string error;
  };
  void Poll() const;

  std::string source_;
  mutable std::future<Result> work_;
  std::shared_ptr<WebRequest> web_;
  mutable bool done_ = false;
  mutable Result result_;
  std::shared_ptr<AssetBundle> bundle_;
};

}  // namespace orv::engine
