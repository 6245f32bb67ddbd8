// SPDX-License-Identifier: MIT
// The main of every test executable: Google Test's, plus the reset of the
// class-wide state before each case (ClassWideState.h).
#include <gtest/gtest.h>

#include "support/ClassWideState.h"

namespace {

class ResetBeforeEachCase : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { orv::test::ResetClassWideState(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachCase);
  return RUN_ALL_TESTS();
}
