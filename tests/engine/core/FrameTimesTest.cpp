// SPDX-License-Identifier: MIT
#include "engine/core/FrameTimes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orv::engine {
namespace {

TEST(FrameTimesTest, SummarisesTheFramesItWasGiven) {
  FrameTimes t;
  EXPECT_EQ(t.Percentile(0.95), 0.0);
  // 90 quick frames, 9 slow ones, one stall far past the last bin.
  for (int i = 0; i < 90; ++i) t.Add(2.04);
  for (int i = 0; i < 9; ++i) t.Add(15.0);
  t.Add(5000.0);
  EXPECT_EQ(t.count(), 100);
  EXPECT_NEAR(t.mean(), (90 * 2.04 + 9 * 15.0 + 5000.0) / 100, 1e-9);
  EXPECT_NEAR(t.Percentile(0.5), 2.1, 1e-9);  // the upper edge of its 0.1 ms bin
  EXPECT_NEAR(t.Percentile(0.9), 2.1, 1e-9);
  EXPECT_NEAR(t.Percentile(0.95), 15.1, 1e-9);
  EXPECT_EQ(t.Percentile(1.0), 5000.0);
  EXPECT_EQ(t.worst(), 5000.0);
  t.Add(-1.0);  // a clock that went back counts as nothing
  t.Add(std::nan(""));
  EXPECT_EQ(t.count(), 102);
  EXPECT_EQ(t.worst(), 5000.0);
  EXPECT_NE(t.Summary().find("102 frames: mean"), std::string::npos) << t.Summary();
  t.Clear();
  EXPECT_EQ(t.count(), 0);
  EXPECT_EQ(t.worst(), 0.0);
}

}  // namespace
}  // namespace orv::engine
