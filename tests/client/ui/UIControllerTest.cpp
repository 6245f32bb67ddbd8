// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/scripting/Lua.h"
#include "client/ui/AnimationOnClose.h"
#include "client/ui/UIController.h"
#include "client/ui/UIEvent.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/ScriptTests.h"

using namespace orv;
using namespace orv::engine;

namespace {

// Show scales in over 0.2 s; Hide scales out over 0.2 s and, when it is
// left, its UIAnimatorEvent applies the window's visibility.
constexpr const char* kWindowAnimator = R"({
  "parameters": [{"name": "Show", "type": "Bool"}],
  "defaultState": "Hidden",
  "states": [
    {"name": "Hidden"},
    {"name": "Show", "clip": {"curves": [{"property": "localScale.x", "keys": [[0, 0.5], [0.2, 1]]}],
                              "events": [{"time": 0.1, "function": "OnAnimationMiddle"}]}},
    {"name": "Hide", "behaviours": ["UIAnimatorEvent"],
     "clip": {"curves": [{"property": "localScale.x", "keys": [[0, 1], [0.2, 0.5]]}],
              "events": [{"time": 0.2, "function": "OnAnimationClose"}]}}
  ],
  "transitions": [
    {"from": "Any", "to": "Show", "conditions": [{"parameter": "Show", "mode": "If"}]},
    {"from": "Show", "to": "Hide", "conditions": [{"parameter": "Show", "mode": "IfNot"}]},
    {"from": "Hide", "to": "Hidden", "hasExitTime": true}
  ]
})";

// Sets up a window named UI_Login with five labels, an animator running kWindowAnimator, and the
// Lua tables Text and UILogin that the controller calls. The tests call Initialize themselves, so
// that they can attach callbacks before it where they need to see its effects.
class UIControllerTest : public test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    // With 0.1 s frames each 0.2 s clip takes two frames, so the frame counts in the tests can be
    // worked out from the clip lengths.
    setFrameSeconds(0.1);
    Canvas* canvas = Canvas::Create();
    RectTransform* root = RectTransform::Create("UI_Login", canvas->transform());
    window = root->gameObject();
    // One label for each case: an id with a text, no digits, a letter among the digits, an id
    // whose answer is a number, and no token at all.
    for (const char* t : {"@1234@", "@@", "@12a4@", "@7@", "plain"}) {
      auto* label = RectTransform::Create(std::string("label ") + t, root)->gameObject()->AddComponent<Text>();
      label->setText(t);
      labels.push_back(label);
    }
    labels[4]->gameObject()->SetActive(false);  // inactive texts are localised too
    ctrl = window->AddComponent<UIController>();
    animator = window->AddComponent<Animator>();
    animator->setRuntimeAnimatorController(AnimatorController::FromJson(kWindowAnimator, "window"));
    ctrl->openAnimator = animator;
    // Only two labels are listed. FindText searches this list, while Initialize localises the
    // others too.
    ctrl->texts = {labels[0], labels[1]};
    // Text.Get answers 1234 with a string, 7 with a number and other ids with nil.
    // UILogin.Initialize keeps the name of the object it gets in a global, which the tests read
    // back.
    ASSERT_EQ(Run(R"(
      Text = { Get = function(id) if id == 1234 then return 'Log in' elseif id == 7 then return 7 end end }
      UILogin = { Initialize = function(go) initialized = go.name end }
    )"), "");
  }
  GameObject* window = nullptr;
  UIController* ctrl = nullptr;
  Animator* animator = nullptr;
  // In the order of the tokens in SetUp, which the tests index by number.
  std::vector<Text*> labels;
};

TEST_F(UIControllerTest, InitializeLocalisesTokenTextsCallsTheWindowScriptAndHides) {
  labels[4]->setText("@99@");
  // The argument does not pick the script: UILogin.Initialize still runs for the window UI_Login.
  ctrl->Initialize("ignored");
  EXPECT_EQ(labels[0]->text(), "Log in");
  EXPECT_EQ(labels[1]->text(), "@@");
  EXPECT_EQ(labels[2]->text(), "@12a4@");
  EXPECT_EQ(labels[3]->text(), "");  // the answer is not a text
  EXPECT_EQ(labels[4]->text(), "");  // nil: an answer all the same
  EXPECT_TRUE(Eval("initialized == 'UI_Login'"));
  EXPECT_FALSE(ctrl->visible);
  EXPECT_FALSE(window->activeSelf());
  EXPECT_EQ(ctrl->FindText("label @1234@"), labels[0]);
  EXPECT_EQ(ctrl->FindText("label @7@"), nullptr);  // not listed

  // Without the Text table the lookup itself fails. The label then keeps its token and the id is
  // logged, unlike a nil answer, which empties the label. The first label needs a new token
  // because its old one has already been replaced.
  ASSERT_EQ(Run("Text = nil"), "");
  labels[0]->setText("@5@");
  ctrl->Initialize();
  EXPECT_TRUE(log().Contains(LogLevel::Error, "ReplaceUIText error, textid:5"));
  EXPECT_EQ(labels[0]->text(), "@5@");
}

TEST_F(UIControllerTest, OpenAndCloseRunTheAnimationsAndDeactivateAtTheEndOfHide) {
  std::vector<std::string> seen;
  ctrl->onVisible = [&](bool v) { seen.push_back(v ? "visible" : "hidden"); };
  ctrl->onAnimationMiddle = [&](bool) { seen.push_back("middle"); };
  ctrl->onAnimationClose = [&](bool) { seen.push_back("close"); };
  // The callbacks are attached first, so the hiding done by Initialize is recorded as the first
  // "hidden".
  ctrl->Initialize();
  EXPECT_TRUE(ctrl->Open());
  EXPECT_TRUE(window->activeSelf());
  EXPECT_TRUE(ctrl->Open());  // already visible: nothing more
  runFrames(4);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Show");
  EXPECT_FLOAT_EQ(window->transform()->localScale().x, 1.0f);
  ctrl->Close();
  EXPECT_TRUE(window->activeSelf());  // the hide animation plays first
  // Hide lasts 0.2 s, so after two frames it has not yet been left. The next two take the animator
  // on to Hidden, and leaving Hide is what deactivates the window.
  runFrames(2);
  EXPECT_TRUE(window->activeSelf());
  runFrames(2);
  EXPECT_FALSE(window->activeSelf());
  // The second Open adds no entry. "middle" comes from the event at 0.1 s in Show and "close" from
  // the one at 0.2 s in Hide; the last "hidden" follows "close", so it is reported when the
  // animation ends and not when Close is called.
  EXPECT_EQ(seen, (std::vector<std::string>{"hidden", "visible", "middle", "close", "hidden"}));
}

TEST_F(UIControllerTest, CallbacksRefuseTheAnimationOrTheClose) {
  ctrl->Initialize();
  // A false from onOpen refuses only the animation: Open returns false, yet the window is visible
  // and active.
  ctrl->onOpen = [](const lua::Value&) { return false; };
  EXPECT_FALSE(ctrl->Open());
  EXPECT_TRUE(ctrl->visible);
  EXPECT_TRUE(window->activeSelf());
  EXPECT_FALSE(animator->GetBool("Show"));  // shown without its animation

  // A false from onClose, by contrast, cancels the whole close.
  ctrl->onClose = [](const lua::Value&) { return false; };
  ctrl->Close();
  EXPECT_TRUE(ctrl->visible);
  ctrl->onClose = [](const lua::Value&) -> bool { throw std::runtime_error("close failed"); };
  ctrl->bShowAnimatorOnClose = false;
  ctrl->Close();  // the error is logged and the close goes on, at once without the animation
  EXPECT_TRUE(log().Contains(LogLevel::Exception, "close failed"));
  EXPECT_FALSE(window->activeSelf());

  // A throwing onOpen counts as consent, the opposite of returning false: Open returns true and
  // the animator's Show is set.
  ctrl->onOpen = [](const lua::Value&) -> bool { throw std::runtime_error("open failed"); };
  EXPECT_TRUE(ctrl->Open());  // shown, with the animation
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Exception Object:UI_Login"));
  EXPECT_TRUE(animator->GetBool("Show"));
}

TEST_F(UIControllerTest, HideAndAnimationOnCloseRelay) {
  auto* relay = window->AddComponent<AnimationOnClose>();
  auto* extra = GameObject::Create("Sparkle");
  relay->uiController = ctrl;
  relay->target = extra;
  std::vector<std::string> seen;
  ctrl->onHide = [&](bool v) { seen.push_back(v ? "hide: visible" : "hide: hidden"); };
  ctrl->onAnimationStart = [&](bool) { seen.push_back("start"); };
  ctrl->Initialize();
  // The argument says whether to hide, so false shows the window. onHide gets the resulting
  // visibility, the reverse of the argument: Hide(false) records "hide: visible".
  ctrl->Hide(false);
  EXPECT_TRUE(window->activeSelf());
  // Called by hand because the clips in kWindowAnimator have no start event. The relay passes the
  // start on to the controller, and its close switches off the target.
  relay->OnAnimationStart();
  relay->OnAnimationClose();
  EXPECT_FALSE(extra->activeSelf());
  // The animator has to reach Show first, since Hide can be entered only from there.
  runFrames(3);  // the show animation
  ctrl->Hide(true);
  EXPECT_TRUE(window->activeSelf());  // with an animator, the hide state deactivates it
  runFrames(4);
  EXPECT_FALSE(window->activeSelf());
  EXPECT_EQ(seen, (std::vector<std::string>{"hide: visible", "start", "hide: hidden"}));
}

TEST_F(UIControllerTest, ScriptsDriveTheWindowThroughItsFace) {
  auto* button = RectTransform::Create("Button", window->transform())->gameObject();
  button->AddComponent<Image>();
  // FindEvent('Button') in the script looks the button up in this list by its object's name.
  ctrl->events = {button->AddComponent<UIEvent>()};
  // The table given to Open reaches onOpen unchanged, so opened becomes 'script'. onClose compares
  // its argument with 'keep': the click calls Close('keep'), gets false and the window stays,
  // while Close('go') gets true and closes it. The listener set under 4 is the one OnPointerClick
  // runs.
  ASSERT_EQ(Run(R"(
    local ctrl = GameObject.Find('Canvas/UI_Login'):GetComponent('UIController')
    ctrl:Initialize('UILogin')
    ctrl.onOpen = function(args) opened = args.who; return true end
    ctrl.onClose = function(args) return args ~= 'keep' end
    assert(ctrl:Open({ who = 'script' }) == true and opened == 'script' and ctrl.visible)
    assert(ctrl.gameObjct.name == 'UI_Login' and ctrl:FindText('label @1234@').text == 'Log in')
    assert(ctrl:FindImage('nothing') == nil)
    local hub = ctrl:FindEvent('Button')
    hub.clickAudioId = 3
    hub:SetListener(4, function(e) clicks = (clicks or 0) + 1; ctrl:Close('keep') end)
    hub:OnPointerClick()
    assert(clicks == 1 and ctrl.visible, 'onClose kept it open')
    ctrl:Close('go')
    assert(not ctrl.visible)
  )"), "");
  // Closed in the frame it opened: no show animation ran, so nothing is
  // animated away and the window goes at once.
  EXPECT_FALSE(window->activeSelf());
}

}  // namespace
