// SPDX-License-Identifier: MIT
#include "client/ui/PlayVedio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/video/MoviePlayer.h"
#include "support/ScriptTests.h"
#include "support/TestVideo.h"

namespace orv {
namespace {

// Starts movies from Lua and watches the one player that PlayVedio hands out. SetUp writes a short
// three-colour clip, which is played once with cancelling allowed and once without, a mouse press
// being sent each time. The last part asks for a file that does not exist and checks that only log
// lines result.
class PlayVedioScriptTest : public test::LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    path = (folders().data() / "intro.avi").string();
    ASSERT_TRUE(test::WriteTestVideo(path, {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}}));
  }
  std::string path;
};

TEST_F(PlayVedioScriptTest, ScriptsPlayMoviesCancellableOrNot) {
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  engine::MoviePlayer& player = PlayVedio::player();

  Run("PlayVedio.PlayMovie(true, '" + path + "')");
  EXPECT_TRUE(player.isPlaying());
  EXPECT_TRUE(player.cancellable());
  // Other lines may already be in the log, so only the last three are compared. The size check has
  // to abort the test first, because end() - 3 is invalid on a shorter list.
  const auto lines = log().Messages(engine::LogLevel::Log);
  const std::vector<std::string> want = {"filename = " + path, "value = True", "Showed Vedio"};
  ASSERT_GE(lines.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), want);
  player.HandleEvent(press);
  EXPECT_FALSE(player.isPlaying());

  Run("LuaHelper.PlayMovie('" + path + "')");
  EXPECT_TRUE(player.isPlaying());
  player.HandleEvent(press);
  EXPECT_TRUE(player.isPlaying()) << "no controls: a click does not cancel";
  EXPECT_TRUE(runUntil([&] { return !player.isPlaying(); }, 30)) << "ends by itself after 0.3 s";

  // A missing file: the error line, and the script goes on.
  log().Clear();
  // The log is empty at this point, so both lines looked for below come from this call and not
  // from the earlier movies.
  Run("PlayVedio.PlayMovie(false, 'no-such-movie.mp4')");
  EXPECT_FALSE(player.isPlaying());
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "no-such-movie.mp4"));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Log, "value = False"));
}

}  // namespace
}  // namespace orv
