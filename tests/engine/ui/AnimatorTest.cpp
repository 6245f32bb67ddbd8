// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/TextAsset.h"
#include "engine/ui/Animator.h"
#include "support/TestEngine.h"

namespace orv::engine {
namespace {

// A window's show/hide machine: Show scales up over 0.2 s, Hide scales down
// and then ends in Hidden by exit time.
constexpr const char* kWindow = R"({
  "parameters": [{"name": "Show", "type": "Bool"}, {"name": "Poke", "type": "Trigger"},
                 {"name": "Level", "type": "Int", "default": 1}],
  "defaultState": "Hidden",
  "states": [
    {"name": "Hidden"},
    {"name": "Show", "behaviours": ["Recorder"],
     "clip": {"curves": [{"property": "localScale.x", "keys": [[0, 0.5], [0.2, 1]]}],
              "events": [{"time": 0, "function": "OnAnimationStart"}, {"time": 0.1, "function": "OnAnimationMiddle"}]}},
    {"name": "Hide", "behaviours": ["Recorder"],
     "clip": {"curves": [{"property": "localScale.x", "keys": [[0, 1], [0.2, 0.5]]}]}},
    {"name": "Poked", "clip": {"length": 0.1}}
  ],
  "transitions": [
    {"from": "Any", "to": "Show", "conditions": [{"parameter": "Show", "mode": "If"}]},
    {"from": "Show", "to": "Hide", "conditions": [{"parameter": "Show", "mode": "IfNot"}]},
    {"from": "Hide", "to": "Hidden", "hasExitTime": true, "exitTime": 1},
    {"from": "Hidden", "to": "Poked", "conditions": [{"parameter": "Poke", "mode": "If"},
                                                      {"parameter": "Level", "mode": "Greater", "threshold": 1}]},
    {"from": "Poked", "to": "Hidden", "hasExitTime": true}
  ]
})";

// A global, because Recorder objects come from a factory and EventSink from AddComponent, and
// neither is handed the fixture. SetUp points it at the current test's own list before anything
// can write to it. State changes and animation events share this one list, so their order relative
// to each other can be checked.
std::vector<std::string>* journal = nullptr;

// Attached by name to Show and Hide only, so entering or leaving Hidden and Poked leaves no trace
// in the journal.
struct Recorder : StateMachineBehaviour {
  void OnStateEnter(Animator&, const AnimatorStateInfo& i) override { journal->push_back("enter " + i.name); }
  void OnStateExit(Animator&, const AnimatorStateInfo& i) override { journal->push_back("exit " + i.name); }
};

// Sits on the same object as the Animator and receives the events listed in a state's clip.
class EventSink : public Component, public IAnimationEventReceiver {
  ORV_COMPONENT(EventSink)
 public:
  void OnAnimationEvent(const AnimationEvent& e) override { journal->push_back(e.functionName); }
};

// Gives every test a Window object whose Animator runs the kWindow machine from its defaults, at
// 0.1 s per frame. The 0.2 s clips therefore last two frames.
class AnimatorTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setFrameSeconds(0.1);
    journal = &log_;
    // The name must match the one under "behaviours" in kWindow, and it is registered before the
    // controller that uses it is read.
    StateMachineBehaviour::Register("Recorder", [] { return std::make_unique<Recorder>(); });
    go = GameObject::Create("Window");
    go->AddComponent<EventSink>();
    animator = go->AddComponent<Animator>();
    auto c = AnimatorController::FromJson(kWindow, "window");
    // Without a controller the tests have nothing to drive, so this check is fatal.
    ASSERT_TRUE(c);
    animator->setRuntimeAnimatorController(c);
  }
  std::vector<std::string> log_;
  GameObject* go = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, BoolParameterDrivesShowAndHideWithCurvesEventsAndBehaviours) {
  // With Show false and Poke not set, no transition out of Hidden applies.
  runFrames(2);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Hidden");
  animator->SetBool("Show", true);
  runFrames(1);  // the transition is taken; Show starts at time 0
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Show");
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0.5f);
  runFrames(1);
  // Halfway through the 0.2 s clip: 0.5 + 0.5 x 0.5 = 0.75.
  EXPECT_NEAR(go->transform()->localScale().x, 0.75f, 1e-4);
  runFrames(3);  // holds its last pose; Any -> Show does not restart it
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1.0f);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Show");

  // The hash form has to reach the same parameter that was set by name above.
  animator->SetBool(Animator::StringToHash("Show"), false);
  runFrames(1);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Hide");
  runFrames(2);  // 0.2 s into Hide: exit time reached
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Hidden");
  // Hidden has no clip, so the last pose of Hide stays on the transform.
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0.5f);
  // The event at time 0 is delivered before the behaviour's enter call. Hide has no events of its
  // own, so only its enter and exit appear.
  EXPECT_EQ(log_, (std::vector<std::string>{"OnAnimationStart", "enter Show", "OnAnimationMiddle", "exit Show",
                                            "enter Hide", "exit Hide"}));
}

TEST_F(AnimatorTest, TriggerIsUsedUpAndIntConditionsCompare) {
  runFrames(1);
  // Half of what the transition asks for: it also needs Level above 1, and Level defaults to 1.
  animator->SetTrigger("Poke");
  runFrames(1);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Hidden");  // Level 1 is not > 1: the trigger waits
  animator->SetInteger("Level", 2);
  runFrames(1);
  // The trigger set two frames earlier is still pending, so raising Level alone is enough to take
  // the transition.
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Poked");
  // Poked has a length of 0.1 s and no curves; it leaves by exit time, with no parameter involved.
  runFrames(2);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Hidden");
  runFrames(2);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Hidden");  // used up
  EXPECT_EQ(animator->GetInteger("Level"), 2);
}

TEST_F(AnimatorTest, EnablingStartsOverFromTheDefaults) {
  animator->SetBool("Show", true);
  runFrames(2);
  go->SetActive(false);
  // Switching the object off and on resets the parameters to their defaults, so Show is false
  // again without a call to SetBool.
  go->SetActive(true);
  EXPECT_FALSE(animator->GetBool("Show"));
  EXPECT_EQ(animator->GetInteger("Level"), 1);
  runFrames(1);
  // With Show cleared, the Any transition no longer applies and the machine stays in its default
  // state.
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Hidden");
}

TEST_F(AnimatorTest, InvalidControllersAreRefusedWithTheirName) {
  // In order: text that is no JSON, an empty state list, a default state that does not exist, a
  // transition to an unknown state, a condition on an undeclared parameter, a curve on an unknown
  // property, and keys whose times run backwards.
  for (const char* bad : {
           "not json",
           R"({"states": []})",
           R"({"states": [{"name": "A"}], "defaultState": "B"})",
           R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Z"}]})",
           R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "Q"}]}]})",
           R"({"states": [{"name": "A", "clip": {"curves": [{"property": "mood", "keys": []}]}}]})",
           R"({"states": [{"name": "A", "clip": {"curves": [{"property": "localScale.x", "keys": [[1, 0], [0, 1]]}]}}]})",
       }) {
    // A refused controller comes back as null, with the given name in the log so that the asset at
    // fault can be found.
    EXPECT_EQ(AnimatorController::FromJson(bad, "broken"), nullptr) << bad;
  }
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Animator controller broken is not valid"));
  animator->SetBool("Nope", true);  // an unknown parameter only warns
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "no parameter Nope"));
}

TEST_F(AnimatorTest, TemplatesNameTheControllerByItsTextAsset) {
  const std::string json = kWindow;
  // The same machine as in the fixture, but as the bytes of a named text asset, the form in which
  // a template refers to it.
  auto text = std::make_shared<TextAsset>("window_anim", ByteBuffer(std::vector<uint8_t>(json.begin(), json.end())));
  // The controller field holds only an asset name. The lookup passed to the template resolves it
  // to the text and answers null for any other name.
  ObjectTemplate tpl("win", R"({"objects": [{"id": 1, "parent": 0, "fields": {"name": "W"},
      "transform": {"id": 2, "type": "Transform", "fields": {}},
      "components": [{"id": 3, "type": "Animator", "fields": {"controller": {"asset": "window_anim"}, "speed": 2}}]}]})",
                     [&](const std::string& name, AssetType) -> std::shared_ptr<Object> {
                       return name == "window_anim" ? text : nullptr;
                     });
  auto* a = tpl.Instantiate()->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->runtimeAnimatorController(), nullptr);
  // controller() gives back the text asset itself, while runtimeAnimatorController() is the
  // machine read from it.
  EXPECT_EQ(a->controller(), text);
  EXPECT_FLOAT_EQ(a->speed, 2);
  // A state known only from the JSON proves that the asset's content was parsed, not merely
  // stored.
  EXPECT_TRUE(a->HasState("Show"));
}

}  // namespace
}  // namespace orv::engine
