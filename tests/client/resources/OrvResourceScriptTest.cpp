// SPDX-License-Identifier: MIT
// OrvResource and Artifact as scripts see them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/boot/Artifact.h"
#include "client/core/ProjectSetting.h"
#include "client/core/Settings.h"
#include "client/resources/OrvResource.h"
#include "client/scripting/CryptUtils.h"
#include "client/scripting/Lua.h"
#include "client/ui/StoreRedirectPanel.h"
#include "engine/gfx/Texture.h"
#include "support/HttpTestServer.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"

using namespace orv;

namespace {

class OrvResourceScriptTest : public test::ScriptHostTest {};

TEST_F(OrvResourceScriptTest, ScriptsReadStateSetLimitsAndReceiveEvents) {
  // The names set here are globals because Eval runs its text as a chunk of its own, which could
  // not see locals of this one. The pcall keeps an error of the update call inside the script, so
  // that updateOk can report it.
  Lua::DoString(R"(
    errors = 0
    OrvResource.onLoadDataError = function() errors = errors + 1 end
    OrvResource.SetCheckDownLoadTime(12)
    assert(OrvResource.state == OrvResource.EState.Normal)
    assert(OrvResource.LoadFromStreamingAsset == true)
    assert(Artifact.state == Artifact.EState.None)
    OrvResource.check_start_downloadBase = true
    updateOk, updateErr = pcall(OrvResource.UpdateDataByUrl, nil, "TW/x/", "list.txt", false, false, nil, "")
  )");
  EXPECT_TRUE(Eval("updateOk")) << "an update with no callback and no filters starts";
  EXPECT_EQ(OrvResource::cCheckDownLoadTime, 12);
  EXPECT_TRUE(OrvResource::check_start_downloadBase);
  OrvResource::setState(OrvResource::EState::LoadDataError);
  EXPECT_TRUE(Eval("errors == 1"));
  Lua::DoString("OrvResource.onLoadDataError = nil");
  OrvResource::setState(OrvResource::EState::LoadDataError);
  EXPECT_TRUE(Eval("errors == 1")) << "a cleared event is not called";
  // Raising an event that the script has set to nil must be a quiet no-op and not an attempt to
  // call nil.
  EXPECT_EQ(log().Count(engine::LogLevel::Exception), 0);
}

TEST_F(OrvResourceScriptTest, AScriptAssignsTheStoreRedirectPanelThatTheRedirectFills) {
  // The panel starts inactive, so its active state further down can only come from Show. The
  // fields take script objects and must give back the same ones, which the two asserts at the end
  // check.
  Lua::DoString(R"(
    local panel = GameObject.New("StorePanel")
    panel:SetActive(false)
    local function text(name)
      local go = GameObject.New(name)
      go.transform:SetParent(panel.transform, false)
      return go:AddComponent("Text")
    end
    local r = OrvResource.instance
    r.uiOrvResource = panel
    r.text_Title, r.text_Content, r.text_Button = text("Title"), text("Content"), text("Button")
    local button = GameObject.New("Check")
    button.transform:SetParent(panel.transform, false)
    r.event_Check = button:AddComponent("UIEvent")
    assert(r.uiOrvResource == panel and r.text_Button.gameObject.name == "Button")
    assert(r.event_Check.gameObject == button)
  )");
  OrvResource* r = OrvResource::instance();
  ASSERT_NE(r->event_Check.get(), nullptr);
  // This object is given no widgets. Show reaches the ones the script has stored on the
  // OrvResource instance, so those fields must be filled before the call.
  StoreRedirectPanel panel;
  panel.Show("Too old", "Please update", "Store", "https://store.example.com/x", [] {});
  EXPECT_TRUE(Eval("OrvResource.instance.uiOrvResource.activeSelf"));
  EXPECT_TRUE(Eval("OrvResource.instance.text_Title.text == 'Too old'"));
  EXPECT_TRUE(Eval("OrvResource.instance.text_Button.text == 'Store'"));
  // Assigning nil has to clear the native reference as well, not just the value the script sees.
  Lua::DoString("OrvResource.instance.text_Title = nil");
  EXPECT_EQ(r->text_Title.get(), nullptr);
}

TEST_F(OrvResourceScriptTest, DownloadTextCallsBackWithEmptyTextOnFailure) {
  Settings::Set("project.ftpAddress", "127.0.0.1:1");  // nothing listens there
  // The variable starts as nil so that "not called yet" and "called with an empty text" stay
  // apart; the second is what a failed download must give.
  Lua::DoString(R"(
    got = nil
    OrvResource.DownloadText_Async("missing.txt", true, false, function(text) got = text end)
  )");
  // The connection fails in real time, not in engine time, so each round sleeps a little: 2000
  // rounds of 2 ms allow at least 4 s before the check below decides.
  for (int i = 0; i < 2000 && !Eval("got ~= nil"); ++i) {
    runFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(Eval("got == ''"));
}

TEST_F(OrvResourceScriptTest, DownloadTextureGivesATextureTheRightWayUp) {
  test::HttpTestServer server;
  // PNG stores its rows from the top down, while pixel row 0 of a texture is the bottom one.
  // Different colours at the bottom left and top left reveal a missing or doubled flip, which
  // would swap red and blue.
  auto png = engine::Texture::Create(2, 2);
  png->SetPixel(0, 0, engine::Color(1, 0, 0, 1));  // bottom left
  png->SetPixel(0, 1, engine::Color(0, 0, 1, 1));  // top left
  const auto bytes = png->EncodeToPNG();
  server.SetFile("/img/a.png", std::string(bytes.begin(), bytes.end()));
  Lua::DoString("base = '" + server.origin() + "/img/'");
  // DownloadTexture blocks and returns its result, so the script can use the texture in the next
  // statement. A name the server does not have yields nil and an error line.
  Lua::DoString(R"(
    local t = OrvResource.DownloadTexture("a.png", false, base)
    ok = t ~= nil and t.width == 2 and t.height == 2 and t:GetPixel(0, 0) == Color.red and t:GetPixel(0, 1) == Color.blue
    missing = OrvResource.DownloadTexture("b.png", false, base)
  )");
  EXPECT_TRUE(Eval("ok"));
  EXPECT_TRUE(Eval("missing == nil"));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "DownloadTexture \""));
}

}  // namespace
