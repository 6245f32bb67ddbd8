// SPDX-License-Identifier: MIT
// Input files: what the parser takes and refuses, and a file played on the
// manual clock through the engine's event path into real UI controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/InputScriptPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestEngine.h"
#include "support/TestEngine.h"
#include "support/TestUi.h"

using namespace orv::engine;
using Kind = InputScript::Kind;

namespace {

// Input scripts are tested in two layers. The parser tests turn text into steps and check the
// exact message for refused text. The player tests build a canvas with a button and an input
// field, hand a parsed script to an InputScriptPlayer and advance it with runFrames. Results come
// back through the controls' listeners, the log and the engine's quit request. The moment a player
// is made matters, because its log waits see only lines written from then on.
TEST(InputScriptTest, ReadsEveryStep) {
  InputScript s;
  std::string error;
  // The fourteen lines mix in what a parser may trip over: a comment, a blank line, outer spaces,
  // a CRLF ending, a tab between numbers and a last line without a newline.
  ASSERT_TRUE(InputScript::Parse("# a comment\n"
                                 "\n"
                                 "  wait-log   Login: window open  \r\n"
                                 "wait-frames 12\n"
                                 "move 1 2\npress 3 4\nrelease 5 6\nclick 1279\t719\n"
                                 "type 你好 world\n"
                                 "key Return\nkey Shift+Tab\nkey Q\n"
                                 "screenshot out/a b.png\n"
                                 "quit",
                                 "play.input", s, error))
      << error;
  const auto& st = s.steps();
  // The comment and the blank line make no step, which leaves twelve.
  ASSERT_EQ(st.size(), 12u);
  EXPECT_EQ(st[0].kind, Kind::WaitLog);
  EXPECT_EQ(st[0].text, "Login: window open");
  EXPECT_EQ(st[0].line, 3);
  EXPECT_EQ(st[1].frames, 12);
  EXPECT_EQ(st[5].kind, Kind::Click);
  EXPECT_EQ(st[5].x, 1279);
  EXPECT_EQ(st[5].y, 719);
  EXPECT_EQ(st[6].text, "你好 world");
  EXPECT_EQ(st[7].key, SDLK_RETURN);
  EXPECT_EQ(st[8].key, SDLK_TAB);
  EXPECT_EQ(st[8].modifiers, KMOD_LSHIFT);
  // SDL key codes for letters are lower case, and a capital in the file does not imply Shift.
  EXPECT_EQ(st[9].key, 'q');
  EXPECT_EQ(st[10].text, "out/a b.png");
  EXPECT_EQ(st[11].kind, Kind::Quit);
  EXPECT_EQ(InputScript::Describe(st[5]), "click 1279 719");
}

TEST(InputScriptTest, RefusesAMalformedFileWithItsLine) {
  struct Case {
    // Number cases such as 1.5 and 10x start with a valid number, so the whole word has to be
    // read. The string with a zero byte is given its length of 8, as it would otherwise end at
    // that byte. The oversized text has no line in its message.
    std::string text, error;
  } cases[] = {
      {"jump 1 2", "f:1: unknown step \"jump\""},
      {"# ok\n\nclick 10", "f:3: click needs two whole numbers"},
      {"click -1 5", "f:1: click needs two whole numbers"},
      {"press 1 2 3", "f:1: press needs two whole numbers"},
      {"move 1.5 2", "f:1: move needs two whole numbers"},
      {"release 16384 0", "f:1: release needs two whole numbers"},
      {"wait-frames 0", "f:1: wait-frames needs a whole number"},
      {"wait-frames 10x", "f:1: wait-frames needs a whole number"},
      {"wait-log", "f:1: wait-log needs a text"},
      {"type   ", "f:1: type needs a text"},
      {"type " + std::string(1001, 'a'), "f:1: type: text longer than 1000 bytes"},
      {"key Hyper", "f:1: key needs a key name"},
      {"key Shift+", "f:1: key needs a key name"},
      {"quit now", "f:1: quit takes nothing after it"},
      {"type \xff\xfe", "f:1: not printable UTF-8 text"},
      {"type \xc0\xaf", "f:1: not printable UTF-8 text"},  // an overlong '/'
      {"type \xe4\xbd", "f:1: not printable UTF-8 text"},  // cut short
      {std::string("type a\0b", 8), "f:1: not printable UTF-8 text"},
      {std::string(InputScript::kMaxBytes + 1, '#'), "f: larger than"},
  };
  for (const Case& c : cases) {
    InputScript s;
    std::string error;
    // A good parse first puts one step into s, so the check below can tell that a failed parse
    // leaves it alone.
    ASSERT_TRUE(InputScript::Parse("quit", "f", s, error));
    EXPECT_FALSE(InputScript::Parse(c.text, "f", s, error)) << c.text.substr(0, 40);
    // rfind from position 0 tests for a prefix: a message may go on after the expected part.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text.substr(0, 40) << " -> " << error;
    EXPECT_EQ(s.steps().size(), 1u) << "what was read before stays";
  }
  InputScript s;
  std::string error;
  EXPECT_FALSE(InputScript::Load("/nonexistent/play.input", s, error));
  EXPECT_EQ(error, "/nonexistent/play.input: cannot be read");
}

// A button and an input field on a 400 x 300 screen, played from a file.
class InputScriptPlayerTest : public orv::test::UiTestEngine {
 protected:
  // The reference resolution equals the screen size, so canvas units are pixels and the script's
  // coordinates can be worked out by hand. The canvas must exist before Box is called, since Box
  // parents to it.
  void SetUp() override {
    Start(400, 300, true);
    ASSERT_TRUE(Font::Default());
    canvas = Canvas::Create();
    canvas->referenceResolution = {400, 300};
    EventSystem::EnsureExists();
    // The button: x 20..120, y 20..60 from the top-left.
    RectTransform* b = Box("button", 20, 240, 100, 40);
    b->gameObject()->AddComponent<Button>()->onClick().AddListener([this] {
      ++clicks;
      // A script can wait for this line, which ties a wait-log step to the click having reached
      // the button.
      Log::Info("test: button clicked");
    });
    // The field: x 20..320, y 200..240 from the top-left.
    RectTransform* f = Box("field", 20, 60, 300, 40);
    RectTransform* textRt = RectTransform::Create("Text", f);
    textRt->StretchToParent();
    auto* label = textRt->gameObject()->AddComponent<Text>();
    label->setFontSize(18);
    field = f->gameObject()->AddComponent<InputField>();
    field->setTextComponent(label);
    field->onEndEdit().AddListener([this](std::string s) { ended.push_back(s); });
  }
  // Takes the bottom-left corner with y upwards, while scripts count y from the top. A box at y
  // 240 of height 40 on the 300 high screen spans 300 - 240 - 40 = 20 to 60 in a script. The Image
  // gives the pointer something to hit.
  RectTransform* Box(const std::string& name, float x, float y, float w, float h) {
    RectTransform* rt = orv::test::CornerRect(name, canvas->transform(), x, y, w, h);
    rt->gameObject()->AddComponent<Image>();
    return rt;
  }
  // A parse error is reported but does not stop the test. Lines logged before this call are lost
  // to the returned player, so call it before logging what a script waits for.
  std::unique_ptr<InputScriptPlayer> Play(const std::string& text) {
    InputScript s;
    std::string error;
    EXPECT_TRUE(InputScript::Parse(text, "t", s, error)) << error;
    return std::make_unique<InputScriptPlayer>(std::move(s));
  }
  Canvas* canvas = nullptr;
  InputField* field = nullptr;
  int clicks = 0;
  // Texts handed over by the field when an edit ends, in order.
  std::vector<std::string> ended;
};

TEST_F(InputScriptPlayerTest, ClicksTypesAndWaitsThroughTheEventPath) {
  orv::test::TempDir dir;
  const std::string shot = (dir / "typed.png").string();
  auto player = Play(
      "click 70 40\n"             // on the button
      "wait-log button clicked\n"
      "press 70 40\nrelease 300 40\n"  // pressed on it, let go elsewhere: no click
      "wait-log marker\n"
      "click 100 220\n"           // the field takes the keyboard
      "type héllo 世界\n"
      "key Left\nkey Backspace\n"
      "wait-frames 2\n"
      "screenshot " + shot + "\n"
      "key Return\n"
      "quit\n");
  runFrames(6);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(player->finished());
  EXPECT_EQ(player->waitingOn(), "line 5: wait-log marker");
  runFrames(20);
  EXPECT_EQ(player->waitingOn(), "line 5: wait-log marker") << "still waiting, however long";
  Log::Info("the marker, twice: marker marker");
  runFrames(20);
  // Had the release at x 300 counted as a click, the button would be at 2 by now.
  EXPECT_EQ(clicks, 1) << "a press released away from the button is no click";
  EXPECT_TRUE(player->finished());
  EXPECT_FALSE(player->failed());
  // Left puts the caret between the last two characters and Backspace removes the one before it.
  // Both move by whole characters, not by bytes of UTF-8.
  EXPECT_EQ(ended, std::vector<std::string>{"héllo 界"});
  EXPECT_TRUE(engine().quitRequested());
  EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(InputScriptPlayerTest, AWaitTakesEachLineOnceAndEarlierLinesCount) {
  Log::Info("Demo: walking to 1,1");  // before the player started: not seen
  // Two waits for the same text need two separate log lines.
  auto player = Play("wait-log walking to\nwait-log walking to\nwait-log arrived\nquit\n");
  Log::Info("Demo: arrived");  // before its wait was reached: counts
  // Satisfies the first wait. The second stays open, as this line is used up.
  Log::Info("Demo: walking to 2,2");
  runFrames(3);
  EXPECT_EQ(player->waitingOn(), "line 2: wait-log walking to");
  Log::Info("Demo: walking to 3,3");
  // The new line ends the second wait; the third is then met at once by the arrival logged
  // earlier, and the script runs to its end.
  runFrames(3);
  EXPECT_TRUE(player->finished());
}

TEST_F(InputScriptPlayerTest, AScreenshotThatCannotBeWrittenStopsTheRun) {
  orv::test::TempDir dir;
  // A plain file where the path needs a folder, so the screenshot cannot be created.
  orv::test::WriteFile(dir / "file", "not a folder");
  const std::string shot = (dir / "file/shot.png").string();
  // The click would hit the button if the player went on after the failure.
  auto player = Play("screenshot " + shot + "\nclick 70 40\n");
  runFrames(3);
  EXPECT_TRUE(player->failed());
  EXPECT_TRUE(engine().quitRequested());
  EXPECT_EQ(clicks, 0) << "nothing after the failed step runs";
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Input: line 1: the screenshot " + shot + " cannot be written"));
}

}  // namespace
