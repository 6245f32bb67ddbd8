// SPDX-License-Identifier: MIT
#include "engine/video/MoviePlayer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "../gfx/GfxTestEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Time.h"
#include "engine/gfx/Texture.h"
#include "support/TestEngine.h"
#include "support/TestVideo.h"

namespace orv::engine {
namespace {

using test::Rgb;

// Ten frames at 10 a second, each its own colour.
const std::vector<Rgb> kColours = {{220, 20, 20},  {20, 220, 20},   {20, 20, 220},  {220, 220, 20}, {20, 220, 220},
                                   {220, 20, 220}, {240, 240, 240}, {120, 60, 20},  {20, 60, 120},  {60, 120, 60}};

::testing::AssertionResult Near(const Color& c, const Rgb& want) {
  const int got[3] = {static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
                      static_cast<int>(c.b * 255.0f + 0.5f)};
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > 12)
      return ::testing::AssertionFailure() << "got " << got[0] << "," << got[1] << "," << got[2] << " want "
                                           << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
  return ::testing::AssertionSuccess();
}

class MoviePlayerTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    path = (folders().data() / "colours.avi").string();
    ASSERT_TRUE(test::WriteTestVideo(path, kColours));
  }
  Color Centre() const { return player.texture()->GetPixel(16, 12); }
  std::string path;
  MoviePlayer player;
};

TEST_F(MoviePlayerTest, ShowsTheFrameDueAtEachTimeAndEndsAfterTheLast) {
  int finished = 0;
  bool cancelled = true;
  player.SetOnFinished([&](bool c) {
    ++finished;
    cancelled = c;
  });
  ASSERT_TRUE(player.Play(path, false));
  ASSERT_TRUE(player.texture());
  EXPECT_EQ(player.texture()->width(), 32);
  EXPECT_EQ(player.texture()->height(), 24);
  EXPECT_TRUE(Near(Centre(), kColours[0])) << "the first frame shows at once";
  // Frames of 1/30 s: frame k of the movie is due at k / 10 s.
  struct Step {
    int frames;  // engine frames run since the previous step
    int movieFrame;
  };
  const Step steps[] = {{2, 0}, {2, 1}, {3, 2}, {12, 6}, {7, 8}, {2, 9}};
  for (const Step& s : steps) {
    runFrames(s.frames);
    ASSERT_TRUE(player.isPlaying());
    EXPECT_TRUE(Near(Centre(), kColours[s.movieFrame])) << "at " << Time::time();
  }
  EXPECT_EQ(finished, 0);
  // The last frame (due at 0.9 s) lasts a tenth of a second.
  runFrames(1);  // 0.967 s
  EXPECT_TRUE(player.isPlaying());
  runFrames(2);  // 1.033 s
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(player.framesShown(), 10);
  runFrames(3);
  EXPECT_EQ(finished, 1) << "ends once";
}

TEST_F(MoviePlayerTest, APointerPressCancelsOnlyWhenAllowed) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  for (bool cancellable : {false, true})
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_FINGERDOWN}) {
      SCOPED_TRACE(testing::Message() << "cancellable " << cancellable << ", event " << type);
      SDL_Event press{};
      press.type = type;
      bool cancelled = false;
      player.SetOnFinished([&](bool c) { cancelled = c; });
      ASSERT_TRUE(player.Play(path, cancellable));
      EXPECT_FALSE(player.HandleEvent(key)) << "keys pass through";
      EXPECT_TRUE(player.HandleEvent(press)) << "the movie takes the press";
      EXPECT_EQ(player.isPlaying(), !cancellable);
      EXPECT_EQ(cancelled, cancellable);
      runFrames(3);
      EXPECT_EQ(player.isPlaying(), !cancellable);
      player.Stop();
      EXPECT_FALSE(player.HandleEvent(press)) << "nothing is taken once it ended";
    }
}

TEST_F(MoviePlayerTest, AFileThatCannotBePlayedIsAnErrorLineAndNothingPlays) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto write = [&](const std::string& name, const std::string& content) {
    const std::string p = (folders().data() / name).string();
    std::ofstream(p, std::ios::binary) << content;
    return p;
  };
  const std::string cases[] = {
      (folders().data() / "missing.avi").string(),
      write("empty.avi", ""),
      write("noise.avi", std::string(4096, '\x5a')),
      write("headless.avi", bytes.substr(0, 64)),
  };
  for (const std::string& p : cases) {
    SCOPED_TRACE(p);
    log().Clear();
    EXPECT_FALSE(player.Play(p, true));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(log().Contains(LogLevel::Error, "MoviePlayer:"));
    runFrames(2);
  }
  // Damaged pictures in the middle: whatever decodes is shown, and the
  // movie still ends by itself.
  std::string damaged = bytes;
  for (size_t i = damaged.size() / 3; i < damaged.size() * 2 / 3; ++i) damaged[i] = static_cast<char>(i * 131);
  if (player.Play(write("damaged.avi", damaged), false)) {
    EXPECT_TRUE(runUntil([&] { return !player.isPlaying(); }, 90));
  }
}

// The sound track plays through the mixer from Play on, resampled to the
// mixer's rate, and stops with the movie however it ends; a file without
// sound adds nothing to the mix.
TEST_F(MoviePlayerTest, PlaysTheSoundTrackWithThePicturesAndStopsItWithTheMovie) {
  AudioMixer& mixer = AudioMixer::Get();
  ASSERT_TRUE(mixer.Open());
  mixer.SetManualRender(true);
  const std::string toned = (folders().data() / "tone.avi").string();
  ASSERT_TRUE(test::WriteTestVideo(toned, kColours, 32, 24, 10, 440));
  auto render = [&](int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    mixer.Render(out);
    return out;
  };
  auto peak = [](const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
  };

  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "to the end");
    ASSERT_TRUE(player.Play(toned, true));
    EXPECT_TRUE(Near(Centre(), kColours[0])) << "the pictures play as before";
    EXPECT_EQ(mixer.voiceCount(), 1);
    // Half a second of the tone, left channel: 440 Hz crosses zero 440 times
    // in it (a sound left at 44.1 kHz would play at 479 Hz).
    const auto out = render(AudioMixer::kFrequency / 2);
    EXPECT_GT(peak(out), 0.3f);
    int crossings = 0;
    for (size_t i = 2; i < out.size(); i += 2) crossings += (out[i - 2] < 0) != (out[i] < 0);
    EXPECT_NEAR(crossings, 440, 8);
    if (cancel) {
      SDL_Event press{};
      press.type = SDL_MOUSEBUTTONDOWN;
      player.HandleEvent(press);
    } else {
      ASSERT_TRUE(runUntil([&] { return !player.isPlaying(); }, 90));
    }
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(mixer.voiceCount(), 0);
    EXPECT_EQ(peak(render(4800)), 0.0f) << "silent once the movie ended";
  }

  // Stop, and a new Play over a playing movie, leave one sound at most.
  ASSERT_TRUE(player.Play(toned, false));
  ASSERT_TRUE(player.Play(toned, false));
  EXPECT_EQ(mixer.voiceCount(), 1);
  player.Stop();
  EXPECT_EQ(mixer.voiceCount(), 0);

  // Damaged sound and pictures: whatever decodes plays, nothing is left
  // in the mix after the end.
  std::string bytes;
  {
    std::ifstream in(toned, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (size_t i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i) bytes[i] = static_cast<char>(i * 131);
  const std::string damaged = (folders().data() / "damaged-tone.avi").string();
  std::ofstream(damaged, std::ios::binary) << bytes;
  if (player.Play(damaged, false)) {
    render(4800);
    EXPECT_TRUE(runUntil([&] { return !player.isPlaying(); }, 90));
  }
  EXPECT_EQ(mixer.voiceCount(), 0);

  ASSERT_TRUE(player.Play(path, false));
  EXPECT_EQ(mixer.voiceCount(), 0) << "a video-only file plays silent";
  EXPECT_EQ(peak(render(4800)), 0.0f);
  EXPECT_TRUE(runUntil([&] { return !player.isPlaying(); }, 90));
  EXPECT_EQ(player.framesShown(), 10);
}

TEST(MoviePlayerFit, KeepsTheAspectCentred) {
  struct Case {
    int vw, vh, sw, sh;
    SDL_Rect want;
  };
  const Case cases[] = {
      {32, 24, 1280, 720, {160, 0, 960, 720}},   // narrower: bars left and right
      {1280, 360, 1280, 720, {0, 180, 1280, 360}},  // wider: bars top and bottom
      {1920, 1080, 1280, 720, {0, 0, 1280, 720}},   // same aspect
      {0, 24, 1280, 720, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const SDL_Rect r = MoviePlayer::FitRect(c.vw, c.vh, c.sw, c.sh);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
  }
}

class MoviePlayerDrawTest : public test::GfxTestEngine {};

TEST_F(MoviePlayerDrawTest, DrawsOverEverythingOnBlackFittedToTheScreen) {
  const std::string path = (folders().data() / "wide.avi").string();
  ASSERT_TRUE(test::WriteTestVideo(path, {{220, 20, 20}, {220, 20, 20}}, 32, 16));
  MoviePlayer player;
  ASSERT_TRUE(player.Play(path, false));
  runFrames(1);
  const test::Image frame = test::ReadFrame(engine().device());
  ASSERT_EQ(frame.width, kWidth);
  // 32 x 16 on 160 x 120: 160 x 80 in the middle, black bars of 20 rows.
  auto rgb = [&](int x, int y) { return Rgb{frame.At(x, y)[0], frame.At(x, y)[1], frame.At(x, y)[2]}; };
  EXPECT_EQ(rgb(80, 5), (Rgb{0, 0, 0}));
  EXPECT_EQ(rgb(80, 114), (Rgb{0, 0, 0}));
  const Rgb mid = rgb(80, 60);
  EXPECT_NEAR(mid[0], 220, 12);
  EXPECT_NEAR(mid[1], 20, 12);
  const Rgb edge = rgb(2, 22);
  EXPECT_NEAR(edge[0], 220, 12);
  player.Stop();
  runFrames(1);
  const test::Image after = test::ReadFrame(engine().device());
  EXPECT_EQ(after.At(80, 60)[0], 20) << "the camera's background again once stopped";
}

}  // namespace
}  // namespace orv::engine
