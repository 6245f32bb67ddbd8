// SPDX-License-Identifier: MIT
// The real orv-client executable, run headless.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestEngine.h"

using orv::test::RunCommand;
using orv::test::TempDir;

TEST(ClientAppTest, HeadlessRunWritesAScreenshot) {
  TempDir dir;
  const auto shot = dir / "shot.png";
  std::string out;
  const int rc = RunCommand(std::string(ORV_CLIENT_EXE) + " --headless --frames 3 --data " + (dir / "data").string() +
                                " --cache " + (dir / "cache").string() + " --screenshot " + shot.string(),
                            &out);
  ASSERT_EQ(rc, 0) << out;
  ASSERT_TRUE(std::filesystem::exists(shot)) << out;
  // A PNG starts with its eight-byte signature.
  EXPECT_EQ(orv::test::ReadFile(shot).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_NE(out.find("ran 3 frames"), std::string::npos) << out;
}

TEST(ClientAppTest, HelpListsTheOptionsAndBadSettingsFail) {
  std::string out;
  EXPECT_EQ(RunCommand(std::string(ORV_CLIENT_EXE) + " --help", &out), 0);
  for (const char* opt : {"--settings", "--data", "--streaming", "--cache", "--headless", "--frames", "--screenshot"})
    EXPECT_NE(out.find(opt), std::string::npos) << opt;

  TempDir dir;
  orv::test::WriteFile(dir / "bad.json", "{ not json");
  EXPECT_NE(RunCommand(std::string(ORV_CLIENT_EXE) + " --headless --frames 1 --settings " + (dir / "bad.json").string(),
                       &out),
            0);
  EXPECT_NE(out.find("Settings file is not a JSON object"), std::string::npos) << out;
}
