// SPDX-License-Identifier: MIT
#include "engine/assets/AssetBundleRequest.h"

#include <chrono>
#include <exception>

#include "engine/core/Log.h"

namespace orv::engine {

// Decompresses chosen entries of a bundle on a worker thread and turns them into assets later, on
// the thread that asks. The worker shares the bundle's data and touches nothing else of it, so an
// unload meanwhile is harmless to it. isDone() only tells that the bytes are ready; the first
// asset() or allAssets() call after that makes the assets through Finish. A null or closed bundle
// gives a request that is finished at once and empty.
AssetBundleRequest::AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::vector<size_t> entries,
                                       AssetType type)
    : bundle_(std::move(bundle)), type_(type) {
  auto data = bundle_ ? bundle_->data() : nullptr;
  if (!data) {
    finished_ = true;
    return;
  }
  work_ = std::async(std::launch::async, [data, entries = std::move(entries)] {
    std::vector<Decoded> out;
    out.reserve(entries.size());
    for (size_t i : entries) {
      try {
        out.push_back({i, ReadBundleEntry(data->bytes, data->table.entries[i]), {}});
      } catch (const std::exception& e) {
        // The error travels with its entry, so one bad entry does not cost the others.
        out.push_back({i, {}, e.what()});
      }
    }
    return out;
  });
}

// A zero wait only asks for the state and does not block.
bool AssetBundleRequest::isDone() const {
  return finished_ || !work_.valid() || work_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void AssetBundleRequest::Finish() {
  if (finished_ || !isDone()) return;
  // Set before get(), which can be called only once on the future; later calls return above.
  finished_ = true;
  auto decoded = work_.get();
  // The bundle may have been unloaded meanwhile: MakeAsset then gives nothing.
  for (auto& d : decoded) {
    if (!d.error.empty()) {
      Log::Error("Bundle " + bundle_->path() + ": " + d.error);
      continue;
    }
    // Goes through the bundle's cache, so an asset that is already alive is returned instead of a
    // second copy.
    if (auto a = bundle_->MakeAsset(d.index, type_, std::move(d.bytes))) assets_.push_back(std::move(a));
  }
}

std::shared_ptr<Object> AssetBundleRequest::asset() {
  Finish();
  return assets_.empty() ? nullptr : assets_.front();
}

const std::vector<std::shared_ptr<Object>>& AssetBundleRequest::allAssets() {
  Finish();
  return assets_;
}

}  // namespace orv::engine
