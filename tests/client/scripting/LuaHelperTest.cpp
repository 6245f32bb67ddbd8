// SPDX-License-Identifier: MIT
// LuaHelper as the scripts call it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/gfx/RenderDevice.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/platform/DesktopShare.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/PhotoGallery.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "support/ScriptTests.h"

using namespace orv;

namespace {

// Calls the helper functions from Lua chunks and checks results either with asserts inside the
// chunk or, for effects outside Lua, from C++ through sinks, log records and files. Globals set in
// one chunk remain for the next within a test, which is how tweens are started, advanced and
// inspected. Time moves on through runFrames, with the frame length fixed in SetUp so that delays
// translate into frame counts. The opener test at the end of this group needs no engine, and the
// widget test uses a plainer fixture.
class LuaHelperTest : public test::LuaStateTest {
 protected:
  // A headless device of 64 by 48 pixels lets the screenshot and share tests run without a window.
  std::unique_ptr<engine::RenderDevice> MakeDevice() override { return engine::SdlRenderDevice::CreateHeadless(64, 48); }
  void SetUp() override {
    LuaStateTest::SetUp();
    // With 0.1 s per frame, ten frames are one second; the frame counts in the tween and
    // notification tests depend on this.
    setFrameSeconds(0.1);
  }
};

// The version check is inclusive: 20190411 passes and the next number does not. Week days count
// from Sunday as 0, so Sunday 2 January 2000 gives 0 and Wednesday 23 December 2026 gives 3.
// GetBuildVer still answers 'TW' after the define of that name was removed, so it does not depend
// on the define set.
TEST_F(LuaHelperTest, DefinesDatesAndConstants) {
  Run(R"(
    assert(LuaHelper.CheckDefine('TW'))
    LuaHelper.RemoveDefine('TW')
    assert(not LuaHelper.CheckDefine('TW'))
    assert(LuaHelper.CheckApkMethodVer(20190411) and not LuaHelper.CheckApkMethodVer(20190412))
    assert(LuaHelper.TextureFormat_RGBA32 == 4 and LuaHelper.TextureFormat_RGBA4444 == 13)
    assert(LuaHelper.ApkMethodForLuaVer == 20190411 and LuaHelper.GetBuildVer() == 'TW')
    assert(LuaHelper.GetType('UIController') == 'UIController' and LuaHelper.GetType('Nope') == nil)
    assert(LuaHelper.DayOfWeek(2026, 12, 23) == 3 and LuaHelper.DayOfWeek(2000, 1, 2) == 0)
  )");
}

// Substring positions are zero-based UTF-16 units. In the sample the emoji fills units 2 and 3 and
// 'b' is unit 4, so a start of 5 is the end and gives an empty string, while 3 units from 4
// overrun. The byte length is 5 * 2 = 10. GetUnicodeString reads little-endian pairs: 65,0 is
// 0x0041 and 45,78 is 0x4E2D. Four Chinese characters take 8 bytes in Big5.
TEST_F(LuaHelperTest, TextMeasuresCountUtf16UnitsAndBig5Bytes) {
  Run(R"(
    local s = 'a中😀b'                        -- 1 + 1 + 2 + 1 code units
    assert(LuaHelper.GetUnicodeLength(s) == 5)
    assert(LuaHelper.GetUnicodeToBytesLength(s) == 10)
    assert(LuaHelper.GetUnicodeSubstring(s, 1, 1) == '中')
    assert(LuaHelper.GetUnicodeSubstring(s, 2) == '😀b')
    assert(LuaHelper.GetUnicodeSubstring(s, 5) == '')
    assert(not pcall(LuaHelper.GetUnicodeSubstring, s, 4, 3), 'a range past the end is an error')
    assert(LuaHelper.GetUnicodeString('\65\0\45\78') == 'A中')
    assert(LuaHelper.GetBig5ToCharLength('abc') == 3 and LuaHelper.GetBig5ToCharLength('繁體中文') == 8)
    assert(LuaHelper.StringTrim('  x y \t') == 'x y' and LuaHelper.StringReplace('a-b-c', '-', '+') == 'a+b+c')
    assert(LuaHelper.MD5('') == 'D41D8CD98F00B204E9800998ECF8427E')
  )");
}

TEST_F(LuaHelperTest, MoneyAndUrlFormatting) {
  struct Case { const char* in; const char* want; };
  // Rounding comes before grouping, so 999.5 becomes 1000 and then gains its comma. A negative
  // amount shows as 0. The input is pasted into the chunk as a number, and the actual result
  // doubles as the assert message.
  for (const Case c : {Case{"1234567", "1,234,567"}, Case{"0", "0"}, Case{"-5", "0"}, Case{"999.5", "1,000"},
                       Case{"12.4", "12"}, Case{"0.4", "0"}})
    Run(std::string("assert(LuaHelper.GetMoneyString(") + c.in + ") == '" + c.want + "', LuaHelper.GetMoneyString(" +
        c.in + "))");
  // A space must become %20, because a '+' would be ambiguous with the literal plus that turns
  // into %2B. The accented letter is escaped as its two UTF-8 bytes. The last find uses plain
  // mode, since '+' is special in Lua patterns.
  Run(R"(
    local e = LuaHelper.EscapeURL('a b+c/d?é')
    assert(e == 'a%20b%2Bc%2Fd%3F%C3%A9', e)
    assert(not e:find('+', 1, true))
  )");
}

// The list is read as layer and distance pairs: 3 with 10, 5 with 20, and the lone 7 is dropped.
// Layers count from 0 but Lua arrays from 1, so layer 3 lands in d[4], and d[8] would be the slot
// of the unpaired layer 7.
TEST_F(LuaHelperTest, LayerDistancesUseWholePairsOnly) {
  Run(R"(
    local d = LuaHelper.GetLayerDistances({3, 10, 5, 20, 7})
    assert(#d == 32 and d[4] == 10 and d[6] == 20 and d[8] == 0 and d[1] == 0)
  )");
}

// The listing is depth first with the root itself in front, giving Root, A, B, C. B is inactive on
// purpose: the listing, the search by name and the layer change must still reach it.
TEST_F(LuaHelperTest, SceneTreeHelpers) {
  Run(R"(
    local root = GameObject.New('Root')
    local a = GameObject.New('A'); a.transform:SetParent(root.transform, false)
    local b = GameObject.New('B'); b.transform:SetParent(a.transform, false); b:SetActive(false)
    local c = GameObject.New('C'); c.transform:SetParent(root.transform, false)
    local all = LuaHelper.GetChildRecursively(root.transform)
    assert(#all == 4 and all[2].gameObject.name == 'A' and all[3].gameObject.name == 'B' and all[4].gameObject.name == 'C')
    assert(LuaHelper.FindChildRecursively(root.transform, 'B').gameObject == b)
    assert(LuaHelper.FindChildRecursively(root.transform, 'Z') == nil)
    LuaHelper.SetLayerRecursively(root.transform, 5)
    assert(b.layer == 5 and c.layer == 5)
  )");
}

TEST_F(LuaHelperTest, TweensCallTheSetterEveryFrameAndTheCallbackWithItsArguments) {
  // The path has four legs of length 1 over 2 s, so each leg takes 0.5 s. The start point is
  // passed separately and is not part of the list. The variables are globals because later chunks
  // read them.
  Run(R"(
    at, doneWith = nil, nil
    path = LuaHelper.TweenVector3s(function(v) at = v end, Vector3.New(0, 0, 0),
      { Vector3.New(1, 0, 0), Vector3.New(1, 1, 0), Vector3.New(0, 1, 0), Vector3.New(0, 0, 0) },
      2, Ease.Linear, function(a, b) doneWith = a .. b end, { 'x', 'y' })
    colour = LuaHelper.TweenColor(function(c) shade = c end, Color.New(0, 0, 0, 1), Color.New(1, 1, 1, 1), 1, 1, nil, {})
    assert(LuaHelper.TweenIsPlaying(path) and not LuaHelper.TweenIsPlaying(nil))
  )");
  runFrames(5);  // 0.5 s: the end of the first leg
  Run("assert(math.abs(at.x - 1) < 1e-4 and math.abs(at.y) < 1e-4, at.x .. ',' .. at.y)");
  // One second in: the second leg ends at (1, 1).
  runFrames(5);
  Run("assert(math.abs(at.x - 1) < 1e-4 and math.abs(at.y - 1) < 1e-4)");
  // Killing nil must be harmless. After a kill with true, the colour is at its end value.
  Run("LuaHelper.TweenKill(colour, true); LuaHelper.TweenKill(nil, true); assert(shade.r == 1)");
  Run("assert(not LuaHelper.TweenIsPlaying(colour))");
  // These ten frames complete the 2 s. The callback receives the entries of the argument table in
  // order, and the final point is compared exactly because the tween must land on its end value.
  runFrames(10);
  Run("assert(doneWith == 'xy' and at.x == 0 and at.y == 0)");
}

TEST_F(LuaHelperTest, KeyboardRatioFollowsTheCoveredHeight) {
  Run("assert(LuaHelper.TouchScreenKeyboardHeightRatio() == 0)");  // no on-screen keyboard on a desktop
  engine::TouchScreenKeyboard::SetSupported(true);
  engine::TouchScreenKeyboard::SetStandInHeight(0.5f);
  Run("assert(LuaHelper.TouchScreenKeyboardHeightRatio() == 0)");  // supported, but none open
  // The ratio turns non-zero once a keyboard is both supported and open, and goes back to 0 on
  // closing although support stays on.
  auto keyboard = engine::TouchScreenKeyboard::Open("hi");
  Run("assert(LuaHelper.TouchScreenKeyboardHeightRatio() == 0.5)");
  keyboard->Close(false);
  Run("assert(LuaHelper.TouchScreenKeyboardHeightRatio() == 0)");
}

TEST_F(LuaHelperTest, NotificationsShowWhenDueAndClearCancelsThem) {
  std::vector<engine::LocalNotification> shown;
  // The sink stores into a local vector, so it has to be removed before the test ends.
  engine::LocalNotifications::SetSink([&](const engine::LocalNotification& n) { shown.push_back(n); });
  Run(R"(
    LuaHelper.InitNotification()
    LuaHelper.AddNotifications(5, 'Title', 'Message', 'Ticker')
    LuaHelper.AddNotifications(60, 'Later', '', '')
  )");
  // 40 frames are 4 s, short of the 5 s delay; the next 20 bring the clock to 6 s.
  runFrames(40);
  EXPECT_TRUE(shown.empty());
  runFrames(20);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Title");
  EXPECT_EQ(shown[0].message, "Message");
  EXPECT_EQ(shown[0].ticker, "Ticker");
  // The script passed no icon and no id, so both are filled in on the way to the sink.
  EXPECT_EQ(shown[0].largeIcon, "app_icon");
  EXPECT_GE(shown[0].id, 0);
  Run("LuaHelper.ClearAllNotifications('')");
  // Another 60 s takes the clock to 66 s, past the due time of the second notification, so the
  // unchanged count proves that it was cancelled.
  runFrames(600);
  EXPECT_EQ(shown.size(), 1u);

  // With no sink and no session bus the desktop is a log line.
  engine::LocalNotifications::SetSink(nullptr);
  // With the bus address gone, the desktop cannot hand the notification to a notification service
  // and falls back to the log.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  Run("LuaHelper.AddNotifications(0, 'Now', 'Body', 'Tick')");
  runFrames(1);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Log, "Notification: Now | Body | Tick"));
}

TEST_F(LuaHelperTest, ScreenshotGoesToTheGalleryAlbumOnlyWithPermissionAndPlainNames) {
  const auto pictures = folders().root() / "Pictures";
  // Points the gallery into the test's own folder, so the pictures of whoever runs the tests stay
  // untouched.
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  // The true result means that the shot was accepted, not that it was saved: the file is checked
  // after two more frames.
  Run("assert(LuaHelper.TakeScreenShot('Orv', 'shot1') == true)");
  EXPECT_TRUE(log().Contains(engine::LogLevel::Log, "檢查權限"));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Log, "已經確認完權限，要開始截圖"));
  runFrames(2);
  EXPECT_TRUE(std::filesystem::exists(pictures / "Orv" / "shot1.png"));
  EXPECT_TRUE(log().Contains(engine::LogLevel::Log, "Permission result: Granted"));

  // An album named '..' would put x.png beside the Pictures folder. The call still returns true,
  // and the refusal arrives later as the logged permission result.
  Run("assert(LuaHelper.TakeScreenShot('..', 'x'))");
  runFrames(2);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Log, "Permission result: Denied"));
  EXPECT_FALSE(std::filesystem::exists(folders().root() / "x.png"));

  engine::PhotoGallery::SetPermissionForTests(engine::GalleryPermission::Denied);
  // With permission denied up front the call itself returns false, unlike the bad album name
  // above.
  Run("assert(LuaHelper.TakeScreenShot('Orv', 'shot2') == false)");
  runFrames(2);
  EXPECT_FALSE(std::filesystem::exists(pictures / "Orv" / "shot2.png"));

  Run("LuaHelper.Share()");
  runFrames(2);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Log, "Share: "));
  // The shared picture goes to the cache folder, not to the gallery.
  EXPECT_TRUE(std::filesystem::exists(folders().cache() / "shared img.png"));
}

TEST(DesktopShareTest, OnlyWebAddressesReachTheOpener) {
  std::vector<std::string> opened;
  engine::DesktopShare::SetOpener([&](const std::string& u) { opened.push_back(u); return true; });
  for (const char* ok : {"http://example.com/a", "HTTPS://example.com/?q=1"}) EXPECT_TRUE(engine::DesktopShare::OpenUrl(ok)) << ok;
  // The refused forms include other schemes, an address without a host, embedded white space or a
  // newline, and a leading dash that an opener command could take for an option.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "http://", "https://a b", "-h", "https://x\n",
                          "xdg-open http://a"})
    EXPECT_FALSE(engine::DesktopShare::OpenUrl(bad)) << bad;
  // Two good addresses and nothing else: a refused one must not reach the opener at all, whatever
  // OpenUrl returns.
  EXPECT_EQ(opened.size(), 2u);
  // The recording opener refers to the local vector, so it must not outlive this test.
  engine::DesktopShare::SetOpener(nullptr);
}

}  // namespace

namespace {

// No frame is run with this fixture, so the widget callbacks have to reach the scripts at the
// moment the value changes.
class LuaHelperWidgetTest : public test::LuaStateTest {};

TEST_F(LuaHelperWidgetTest, InputWidgetsReportToScriptFunctions) {
  auto* go = engine::GameObject::Create("Widgets");
  go->AddComponent<engine::RectTransform>();
  auto* toggle = go->AddComponent<engine::Toggle>();
  auto* slider = go->AddComponent<engine::Slider>();
  auto* field = go->AddComponent<engine::InputField>();
  auto* dropdown = go->AddComponent<engine::Dropdown>();
  Run(R"(
    local go = GameObject.Find('Widgets')
    seen = {}
    LuaHelper.AddToggleOnValueChangeEvent(go:GetComponent('Toggle'), function(on) seen.toggle = on end)
    LuaHelper.AddSliderValueChangeEvent(go:GetComponent('Slider'), function(v) seen.slider = v end)
    LuaHelper.AddInputFieldValueChangeEvent(go:GetComponent('InputField'), function(t) seen.text = t end)
    LuaHelper.SetInputFieldOnValidateInput(go:GetComponent('InputField'), function(text, i, c)
      if c == 'x' then return '' elseif c == 'a' then return 'A中' end
    end)
    LuaHelper.AddDropDownOption(go:GetComponent('Dropdown'), 'First')
  )");
  // Flipping guarantees a change whatever the starting value is. For the same reason the last
  // assert just asks that some value arrived for the toggle.
  toggle->setIsOn(!toggle->isOn());
  slider->setValue(0.5f);
  field->setText("typed");
  ASSERT_TRUE(field->onValidateInput);
  EXPECT_EQ(field->onValidateInput("", 0, U'x'), 0u);   // an empty answer refuses the character
  EXPECT_EQ(field->onValidateInput("", 0, U'b'), 0u);   // no answer too
  EXPECT_EQ(field->onValidateInput("", 0, U'a'), U'A');  // the answer's first character goes in
  ASSERT_EQ(dropdown->options().size(), 1u);
  EXPECT_EQ(dropdown->options()[0].text, "First");
  Run("assert(seen.toggle ~= nil and seen.slider == 0.5 and seen.text == 'typed')");
}

}  // namespace
