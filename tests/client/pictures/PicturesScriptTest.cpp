// SPDX-License-Identifier: MIT
// The picture classes as scripts see them: a display added by name, its
// layers, modes (by name and through script hooks) and queries; the cache
// with a script callback; a picture file's queries; a flip-book animation
// with its end callback.
#include <gtest/gtest.h>

#include "PictureFixtures.h"
#include "client/core/ProjectSetting.h"
#include "client/pictures/BaseAniPic.h"
#include "client/pictures/ManPicFileManager.h"
#include "client/resources/OrvResource.h"
#include "client/scripting/CryptUtils.h"
#include "client/scripting/Lua.h"
#include "engine/gfx/Texture.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"

using namespace orv;

namespace {

// The tests run a Lua chunk against the bound picture classes and then check its results with
// Eval. Variables that the chunk assigns without local are globals, and they carry values and
// callback records over to those checks. The fixture first writes one picture file, which the
// display and cache tests load by name; the flip-book test replaces the loader instead and needs
// no file.
class PicturesScriptTest : public test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    // Eight rest animations are added first, one per direction, then a single walk facing right,
    // which makes the walk number 9.
    auto b = test::RestAndWalk().Build();
    test::WriteFile(folders().persistent() / "man/body.pic", std::string(b.begin(), b.end()));
  }
};

// Width and frame are stored right after the first update, because later updates and the mode
// change alter them. The hooks then call the built-in atlas functions themselves.
TEST_F(PicturesScriptTest, ScriptsComposeADisplayAndDriveItsModes) {
  Lua::DoString(R"(
    local go = GameObject.New("hero")
    show = go:AddComponent("ManPic_Role_Show")
    show:Initialize(eRole_Kind.eRole_Kind_Role, nil)
    assert(show:SetMode("SingleSprite"))
    show:SetManPicDataFile(1, 0, "man/body.pic")
    show.ManID = 3
    show:Red3dSetDir(eDirection.right)
    show:Role3dSetAct(eNpc_Action.Action_Walk)
    show:ManPic_Show_Update()
    width = show:GetManPicWidth()
    frame = show.m_PlayIdx
    tags = {}
    show:SetUpdateAction(nil, function(tag) tags[#tags + 1] = tag; show:ManPic_Show_Mode_Atlas_Update(tag) end,
                         function() cleared = true; show:ManPic_Show_Mode_Atlas_Clear() end)
    show:ManPic_Show_Update()
    show:SetMode("MultiRenderer")
    show:ManPic_Show_Update()
    anchor = ManPic_Role_Show.GetRawOff(64, -64)
  )");
  EXPECT_TRUE(Eval("width == 256"));
  EXPECT_TRUE(Eval("frame == 1"));
  // The update hook ran once, with the tag current at that time; the tag has risen by one since,
  // and the multi-renderer update did not call the hook.
  EXPECT_TRUE(Eval("#tags == 1 and tags[1] == show.dataUpdateTag - 1"));
  EXPECT_TRUE(Eval("cleared == true"));
  // This equals 4 * (-64 * 256 + 64): four bytes per pixel in rows of 256.
  EXPECT_TRUE(Eval("anchor == -65280"));
  EXPECT_TRUE(Eval("show:GetManPicWidth() == 0")) << "multi-renderer mode drops the display texture";
  EXPECT_EQ(log().Count(engine::LogLevel::Exception), 0);
}

// The values in the table given to LoadManPic arrive as extra callback arguments after name and
// file. The chunk reads answers[1] straight away, so the existing file must be answered before
// LoadManPic returns.
TEST_F(PicturesScriptTest, ScriptsUseTheCacheAndReadPictureFiles) {
  Lua::DoString(R"(
    answers = {}
    ManPicFileManager.LoadManPic("man/body.pic", function(name, file, a, b)
      answers[#answers + 1] = {name = name, file = file, a = a, b = b}
    end, {"x", 2})
    ManPicFileManager.LoadManPic("man/none.pic", function(name, file) missing = (file == nil) end, {})
    local f = ManPicFileManager.GetManPicFile("man/body.pic")
    sameFile = answers[1].file ~= nil and f ~= nil
    frames = f:GetFrameCount(0, 3)
    ok, nextIdx = f:NextFrameIdx(0, 3, 2)
    noWalk, zero = f:NextFrameIdx(1, 0, 0)
    found, number = f:GetManPicIdx(1, 2)
    walk = f:GetActDirPicidx(1, 2)
    uses = ManPicFileManager.GetUseCount("man/body.pic")
    ManPicFileManager.UnUseManPic("man/body.pic")
    ManPicFileManager.ClearUnusedManPic()
    gone = ManPicFileManager.GetUseCount("man/body.pic") == nil
  )");
  // The missing file's failed read is a web request, which ends in real time.
  ASSERT_TRUE(pump([&] { return Eval("missing == true"); }));
  EXPECT_TRUE(Eval("#answers == 1 and answers[1].a == 'x' and answers[1].b == 2"));
  // Rest has 3 frames, so the one after index 2 wraps to 0. Walk has no direction 0, which gives
  // false and 0.
  EXPECT_TRUE(Eval("frames == 3 and ok and nextIdx == 0 and noWalk == false and zero == 0 and walk == 9 and found and number == 9"));
  // After the load the count is 1; releasing that use lets ClearUnusedManPic drop the file, and
  // its count is then nil.
  EXPECT_TRUE(Eval("uses == 1 and gone"));
  EXPECT_TRUE(Eval("sameFile"));
  EXPECT_TRUE(Eval("missing == true"));
  EXPECT_TRUE(Eval("ManPicFileManager.DOLL_LEVEL == 12"));
}

TEST_F(PicturesScriptTest, ScriptsPlayAFlipBookAndHearItEnd) {
  std::vector<std::string> requested;
  BaseAniPic::loader = [&](const std::string& n, const std::string&, const std::string&, BaseAniPic::AssetArrived cb) {
    requested.push_back(n);
    cb(n, engine::Texture::Create(4, 4));
  };
  Lua::DoString(R"(
    local go = GameObject.New("fx")
    ani = go:AddComponent("BaseAniPic")
    ani.updateInterval = 0.05
    ani.playCount = 1
    frames = {}
    ani:SetUpdateFrameCallBackLuaFun(function(i) frames[#frames + 1] = i end)
    ani:SetCallBackLuaFun(function(tag) ended = tag end, {"done"})
    ani:SetSprite("fx", nil, "spark", 0, 3, 1, false)
  )");
  runFrames(30);
  BaseAniPic::loader = nullptr;
  EXPECT_EQ(requested, (std::vector<std::string>{"spark0", "spark1", "spark2"}));
  // The callback reports the changes to frames 1 and 2; the starting frame 0 is not reported.
  EXPECT_TRUE(Eval("#frames == 2 and frames[1] == 1 and frames[2] == 2"));
  EXPECT_TRUE(Eval("ended == 'done'"));
  // With playCount 1 the object is switched off after its single run.
  EXPECT_TRUE(Eval("ani.gameObject.activeSelf == false"));
}

}  // namespace
