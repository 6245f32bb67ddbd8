// SPDX-License-Identifier: MIT
// ManPicFileManager: one load per name, queued requests answered newest
// first, use counting, failed loads, and the two clean-ups.
#include <gtest/gtest.h>

#include "PictureFixtures.h"
#include "client/pictures/ManPicFileManager.h"
#include "support/TestEngine.h"

using namespace orv;
using engine::LogLevel;

namespace {

class ManPicFileManagerTest : public test::EngineTest {
 protected:
  void Put(const std::string& name) {
    auto b = test::RestAndWalk().Build();
    test::WriteFile(folders().persistent() / name, std::string(b.begin(), b.end()));
  }
  struct Answer {
    std::string name;
    std::shared_ptr<ManPicFile> file;
    int tag;
  };
  std::vector<Answer> answers;
  ManPicRequestLoadCallback Record() {
    return [this](const std::string& n, const std::shared_ptr<ManPicFile>& f, const lua::Args& args) {
      answers.push_back({n, f, args.empty() ? -1 : static_cast<int>(args[0].asNumber())});
    };
  }
  int Uses(const std::string& name) {
    auto* info = ManPicFileManager::GetManPicFileInfo(name);
    return info ? info->m_UseCount : -100;
  }
};

TEST_F(ManPicFileManagerTest, RequestsDuringALoadShareItAndAreAnsweredNewestFirst) {
  // An entry whose file is still loading (its load finishes when the test says).
  auto pending = std::make_unique<ManPicFileInfo>();
  pending->m_ManPicFile = std::make_shared<ManPicFile>();
  auto file = pending->m_ManPicFile;
  file->m_FileName = "late.pic";
  file->m_loadcallback = [](const std::string& n) { ManPicFileManager::LoadManPicCallBack(n); };
  ManPicFileManager::manPicFiles["late.pic"] = std::move(pending);

  ManPicFileManager::LoadManPic("late.pic", Record(), {lua::Value(1)});
  ManPicFileManager::LoadManPic("late.pic", Record(), {lua::Value(2)});
  ManPicFileManager::LoadManPic("late.pic", nullptr, {lua::Value(3)});
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(Uses("late.pic"), 3) << "each request that finds the load running counts one use";
  ASSERT_TRUE(file->OpenBytes(test::RestAndWalk().Build()));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].tag, 2);
  EXPECT_EQ(answers[1].tag, 1);
  EXPECT_EQ(answers[0].file, file);
  EXPECT_EQ(answers[1].file, file);
  EXPECT_EQ(Uses("late.pic"), 5);
  EXPECT_TRUE(ManPicFileManager::manPicRequestList.empty()) << "the request without a handler is dropped too";

  // A new name: one load, started by the first request.
  Put("new.pic");
  ManPicFileManager::LoadManPic("new.pic", Record(), {lua::Value(9)});
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers[2].file && answers[2].file->m_bLoad);
  EXPECT_EQ(Uses("new.pic"), 1);
  answers.pop_back();

  // Loaded: answered at once, two uses with a callback, one without.
  ManPicFileManager::LoadManPic("late.pic", Record(), {lua::Value(4)});
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[2].file, answers[0].file);
  EXPECT_EQ(Uses("late.pic"), 7);
  ManPicFileManager::LoadManPic("late.pic", nullptr);
  EXPECT_EQ(Uses("late.pic"), 8);

  ManPicFileManager::UnUseManPic("late.pic");
  ManPicFileManager::UnUseManPic("never.pic");
  ManPicFileManager::UnUseManPic("");
  EXPECT_EQ(Uses("late.pic"), 7);
}

TEST_F(ManPicFileManagerTest, AFailedLoadAnswersEveryRequesterOnceWithNoFileAndIsForgotten) {
  ManPicFileManager::LoadManPic("gone.pic", Record(), {lua::Value(1)});
  ManPicFileManager::LoadManPic("gone.pic", Record(), {lua::Value(2)});
  // The failed read is a web request, which ends in real time.
  ASSERT_TRUE(pump([&] { return answers.size() >= 2; }));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].tag, 2);
  EXPECT_EQ(answers[0].file, nullptr);
  EXPECT_EQ(answers[1].file, nullptr);
  EXPECT_EQ(ManPicFileManager::GetManPicFileInfo("gone.pic"), nullptr);
  // A malformed file fails the same way, and a second request loads again.
  test::WriteFile(folders().persistent() / "gone.pic", std::string(300, '\x7f'));
  ManPicFileManager::LoadManPic("gone.pic", Record(), {lua::Value(3)});
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[2].file, nullptr);
  Put("gone.pic");
  ManPicFileManager::LoadManPic("gone.pic", Record(), {lua::Value(4)});
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_TRUE(answers[3].file && answers[3].file->m_bLoad);
  runFrames(3);
  EXPECT_EQ(answers.size(), 4u) << "nobody is answered twice";
}

TEST_F(ManPicFileManagerTest, ClearingDuringAPendingLoadStillAnswersOnce) {
  ManPicFileManager::LoadManPic("late.pic", Record(), {lua::Value(1)});
  Put("late.pic");
  ManPicFileManager::ClearManPic();
  EXPECT_EQ(ManPicFileManager::GetManPicFileInfo("late.pic"), nullptr);
  // The read runs off the main thread: wait for the answer, then a few
  // frames more for a second one that must not come.
  ASSERT_TRUE(pump([&] { return !answers.empty(); }));
  runFrames(5);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].file, nullptr);
}

TEST_F(ManPicFileManagerTest, ClearUnusedKeepsFilesInUse) {
  Put("a.pic");
  Put("b.pic");
  ManPicFileManager::LoadManPic("a.pic", Record());
  ManPicFileManager::LoadManPic("b.pic", Record());
  EXPECT_EQ(Uses("a.pic"), 1);
  ManPicFileManager::UnUseManPic("b.pic");
  auto bFile = answers[1].file;
  ManPicFileManager::ClearUnusedManPic();
  EXPECT_NE(ManPicFileManager::GetManPicFileInfo("a.pic"), nullptr);
  EXPECT_EQ(ManPicFileManager::GetManPicFileInfo("b.pic"), nullptr);
  EXPECT_FALSE(bFile->m_bLoad) << "a removed file is cleared";
  ManPicFileManager::ClearManPic();
  EXPECT_TRUE(ManPicFileManager::manPicFiles.empty());
  EXPECT_FALSE(answers[0].file->m_bLoad);
}

TEST_F(ManPicFileManagerTest, AHandlerThatRequestsMoreIsNotVisitedByTheSameWalk) {
  Put("a.pic");
  int inner = 0;
  ManPicFileManager::LoadManPic("late.pic", [&](const std::string&, const std::shared_ptr<ManPicFile>&,
                                                const lua::Args&) {
    // Loads and answers at once, inside this handler.
    ManPicFileManager::LoadManPic("a.pic", [&](auto&&...) { ++inner; });
    // Queues behind the running walk.
    ManPicFileManager::LoadManPic("late2.pic", [&](auto&&...) { ++inner; });
  });
  ManPicFileManager::LoadManPic("late.pic", Record(), {lua::Value(7)});
  ASSERT_TRUE(pump([&] { return inner == 2; }));
  runFrames(3);
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_EQ(inner, 2);
}

}  // namespace
