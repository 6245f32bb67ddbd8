// SPDX-License-Identifier: MIT
// BaseAniPic: frame names, playback rounds with the round pause, the end and
// frame callbacks, and loads that arrive late.
#include <gtest/gtest.h>

#include "client/pictures/BaseAniPic.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"
#include "support/TestEngine.h"

using namespace orv;

namespace {

// Replaces the static loader with one that stores each request, so a test decides when, in what
// order and with what texture a frame arrives. The tests call SetSprite, check the names asked
// for, then invoke the stored answers, some of them twice or too late. Playback runs on simulated
// frames while Lua callbacks record the frame indices and the end. TearDown resets the loader
// because it captures the fixture, which is gone after the test.
class BaseAniPicTest : public test::EngineTest {
 protected:
  struct Request {
    std::string name, lock, ab;
    BaseAniPic::AssetArrived answer;
  };
  std::vector<Request> requests;
  void SetUp() override {
    EngineTest::SetUp();
    BaseAniPic::loader = [this](const std::string& n, const std::string& l, const std::string& ab,
                                BaseAniPic::AssetArrived cb) { requests.push_back({n, l, ab, std::move(cb)}); };
  }
  void TearDown() override {
    BaseAniPic::loader = nullptr;
    EngineTest::TearDown();
  }
  // The width serves as a tag: a sprite rect of width 1 shows that the texture of spark01 is on
  // display.
  static std::shared_ptr<engine::Texture> Tex(int w) { return engine::Texture::Create(w, 4); }
};

TEST_F(BaseAniPicTest, PlaysItsRoundsThenCallsTheEndOnceAndDeactivates) {
  auto* go = engine::GameObject::Create("fx");
  auto* ani = go->AddComponent<BaseAniPic>();
  ani->updateInterval = 0.1f;
  ani->roundInterval = 0.5f;
  ani->playCount = 2;
  std::vector<int> frames;
  int ended = 0;
  ani->SetUpdateFrameCallBackLuaFun(lua::Callback([&](const lua::Args& a) { frames.push_back(static_cast<int>(a[0].asNumber())); }));
  ani->SetCallBackLuaFun(lua::Callback([&](const lua::Args& a) {
                           ++ended;
                           EXPECT_EQ(a.size(), 1u);
                         }),
                         {lua::Value(42)});
  // Start 1, three frames and two digits give the names spark01 to spark03.
  ani->SetSprite("fx_bundle", "", "spark", 1, 3, 2, true);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].name, "spark01");
  EXPECT_EQ(requests[2].name, "spark03");
  EXPECT_EQ(requests[1].ab, "fx_bundle");
  EXPECT_EQ(ani->spriteRenderer()->material(), engine::Material::Additive());
  // Textures become sprites over the whole texture, pivot at the centre.
  requests[2].answer("spark03", Tex(3));
  requests[0].answer("spark01", Tex(1));
  // An answer under a name that was not asked for must not count as the missing third frame.
  requests[0].answer("unknown", Tex(9));
  runFrames(10);
  EXPECT_TRUE(frames.empty()) << "nothing plays while a frame is missing";
  requests[1].answer("spark02", nullptr);  // an empty answer keeps it loading
  runFrames(3);
  EXPECT_TRUE(frames.empty());
  requests[1].answer("spark02", Tex(2));
  ASSERT_TRUE(ani->spriteRenderer()->sprite());
  EXPECT_EQ(ani->spriteRenderer()->sprite()->rect().width, 1);
  EXPECT_EQ(ani->spriteRenderer()->sprite()->pivot(), glm::vec2(0.5f, 0.5f));

  // Frames change every 0.1 s; the first frame of round 2 stays 0.5 s.
  std::vector<double> at;
  ani->SetUpdateFrameCallBackLuaFun(lua::Callback([&](const lua::Args& a) {
    frames.push_back(static_cast<int>(a[0].asNumber()));
    at.push_back(engine::Time::time());
  }));
  setFrameSeconds(0.01);
  runUntil([&] { return !go->activeSelf(); }, 500);
  // Frame 0 of round 1 is shown as soon as the last texture arrives, without a callback, so the
  // list starts at 1. Entry 2 is frame 0 of round 2, which puts the round pause between at[2] and
  // at[3].
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 0, 1, 2}));
  ASSERT_EQ(at.size(), 5u);
  EXPECT_NEAR(at[3] - at[2], 0.5, 0.02);
  EXPECT_NEAR(at[1] - at[0], 0.1, 0.02);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(ani->nowPlayedCount, 2);
  runFrames(5);
  EXPECT_EQ(ended, 1);
}

TEST_F(BaseAniPicTest, ResultsOfAnEarlierSetSpriteOrAfterClearAreIgnored) {
  auto* go = engine::GameObject::Create("fx");
  auto* ani = go->AddComponent<BaseAniPic>();
  ani->SetSprite("b", "lock", "old", 0, 1, 0, false);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].name, "old") << "one frame: the name alone";
  ani->SetSprite("b", "lock", "new", 0, 2, 0, false);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].name, "new0");
  // The component now waits for new0 and new1, so this late answer must neither set a sprite nor
  // shorten the load list.
  requests[0].answer("old", Tex(5));
  EXPECT_EQ(ani->spriteRenderer()->sprite(), nullptr);
  EXPECT_EQ(ani->m_loadList.size(), 2u);
  ani->Clear();
  // These names were still awaited until Clear; answering them now must not bring any sprite back.
  requests[1].answer("new0", Tex(5));
  requests[2].answer("new1", Tex(5));
  EXPECT_TRUE(ani->sprites.empty());
  EXPECT_EQ(ani->spriteRenderer()->sprite(), nullptr);
}

}  // namespace
