// SPDX-License-Identifier: MIT
// Release and reload: what Artifact.Restart starts before the boot stages run
// again. The asset request queue hands its pending-bundle count to
// SetPendingBundleRequests; until an asset loader is registered there is
// nothing loaded to release, and the wait ends in the frame it starts.
#include "client/core/Coroutines.h"
#include "client/resources/OrvResource.h"

namespace orv {

namespace {
std::function<size_t()>& PendingBundles() {
  static std::function<size_t()> count;
  return count;
}
size_t PendingBundleCount() { return PendingBundles() ? PendingBundles()() : 0; }
}  // namespace

void OrvResource::SetPendingBundleRequests(std::function<size_t()> count) { PendingBundles() = std::move(count); }

void OrvResource::UnloadAllAsset() {
  // Loaded assets belong to the asset loader, which releases them by lock name
  // when it exists; the Lua side drops its references with the next collection.
  RunGarbageCollection();
}

engine::Routine OrvResource::ReleaseWait() {
  IsReleasing = true;
  // The first check happens in the frame the task starts.
  while (PendingBundleCount() > 0) co_yield nullptr;
  IsReleasing = false;
}

void OrvResource::PrepareReload() {
  initialized = false;
  UnloadAllAsset();
  Coroutines::Start(ReleaseWait());
}

}  // namespace orv
