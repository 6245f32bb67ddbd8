// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "client/resources/OrvResource.h"
#include "support/TestEngine.h"

using orv::OrvResource;

namespace {
// Checks that preparing a reload drops the initialized flag at once, while the releasing flag
// lasts until a frame finds no bundle requests pending.
class ReloadTest : public orv::test::EngineTest {};

TEST_F(ReloadTest, ReleaseWaitHoldsWhileBundleRequestsArePending) {
  OrvResource::initialized = true;
  OrvResource::PrepareReload();
  EXPECT_FALSE(OrvResource::initialized);
  EXPECT_FALSE(OrvResource::IsReleasing) << "nothing pending: cleared in the frame it starts";

  // Captured by reference, so setting pending to 0 below changes what the next frame reads.
  size_t pending = 2;
  OrvResource::SetPendingBundleRequests([&] { return pending; });
  OrvResource::PrepareReload();
  EXPECT_TRUE(OrvResource::IsReleasing);
  runFrames(3);
  EXPECT_TRUE(OrvResource::IsReleasing);
  pending = 0;
  runFrames(1);
  EXPECT_FALSE(OrvResource::IsReleasing);
}
}  // namespace
