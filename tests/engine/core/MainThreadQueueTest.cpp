// SPDX-License-Identifier: MIT
// Work handed to the main thread: run at the next frame, in order, failures
// logged without stopping the rest.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "support/TestEngine.h"

using namespace orv::engine;

namespace {

class MainThreadQueueTest : public orv::test::EngineTest {};

TEST_F(MainThreadQueueTest, WorkFromOtherThreadsRunsAtTheNextFrameInOrder) {
  std::vector<int> ran;
  bool workerIsMain = true;
  std::thread worker([&] {
    workerIsMain = MainThreadQueue::IsMainThread();
    for (int i = 0; i < 100; ++i) MainThreadQueue::Post([&ran, i] { ran.push_back(i); });
    MainThreadQueue::Post([] { throw std::runtime_error("failed work"); });
    MainThreadQueue::Post([&ran] {
      ran.push_back(-1);
      MainThreadQueue::Post([&ran] { ran.push_back(-2); });  // posted while draining: next frame
    });
  });
  worker.join();
  EXPECT_FALSE(workerIsMain);
  EXPECT_TRUE(MainThreadQueue::IsMainThread());
  EXPECT_TRUE(ran.empty()) << "nothing runs on the posting thread";
  runFrames(1);
  ASSERT_EQ(ran.size(), 101u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
  EXPECT_EQ(ran.back(), -1) << "work after a failing one still runs";
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "failed work"));
  EXPECT_EQ(MainThreadQueue::pending(), 1u);
  runFrames(1);
  EXPECT_EQ(ran.back(), -2);
  EXPECT_EQ(MainThreadQueue::pending(), 0u);
}

}  // namespace
