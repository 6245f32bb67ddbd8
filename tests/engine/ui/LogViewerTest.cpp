// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/LogViewer.h"
#include "engine/ui/Text.h"
#include "support/TestEngine.h"

using namespace orv::engine;

namespace {
// Logs from a second thread and then from the test's own while the viewer is inactive, checks
// which lines it kept, then activates it and expects its Text to show the same contents after one
// frame.
class LogViewerTest : public orv::test::EngineTest {};

TEST_F(LogViewerTest, KeepsTheLatestLinesFromEveryThreadWhileHidden) {
  EXPECT_EQ(LogViewer::Find(), nullptr);
  LogViewer* viewer = LogViewer::Create();
  EXPECT_EQ(LogViewer::Find(), viewer) << "found although inactive";
  EXPECT_FALSE(viewer->gameObject()->activeSelf());

  std::thread t([] { Log::Error("from the receive thread"); });
  // Joining first makes the thread's line older than the thirty below, so it is the one to be
  // dropped.
  t.join();
  for (int i = 0; i < 30; ++i) Log::Info("line " + std::to_string(i));
  const std::string shown = viewer->Contents();
  // Newlines only separate lines, hence the + 1.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n') + 1, static_cast<long>(LogViewer::kMaxLines));
  EXPECT_NE(shown.find("[log] line 29"), std::string::npos);
  EXPECT_EQ(shown.find("from the receive thread"), std::string::npos) << "pushed out by newer lines";

  viewer->gameObject()->SetActive(true);
  runFrames(1);
  auto* text = viewer->gameObject()->GetComponentInChildren<Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), viewer->Contents());
}
}  // namespace
