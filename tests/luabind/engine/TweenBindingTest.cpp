// SPDX-License-Identifier: MIT
// Tweens, sequences and animators as scripts drive them.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Animator.h"
#include "luabind/State.h"
#include "support/ScriptTests.h"

using namespace orv;

namespace {

// Lets scripts set up tweens and an animator, runs a set number of frames and then looks at the
// outcome from Lua. Each frame is fixed at 0.1 seconds, which makes the expected values exact.
// State is kept in Lua globals, since setup and checks are separate scripts.
class TweenBindingTest : public test::LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    setFrameSeconds(0.1);
  }
  // Wraps the expression in a global function, replaced at each use, because the result is fetched
  // by calling a function by name. No result counts as false.
  bool Eval(const std::string& expr) {
    state->DoString("function Probe() return " + expr + " end", "=probe");
    auto v = state->CallResults("Probe", {});
    return v && !v->empty() && (*v)[0].asBool();
  }
};

// The delay of 0.1 uses up one step and the 0.2 second tween two more, with the values 5 and 10.
// Four frames leave one step to spare.
TEST_F(TweenBindingTest, ScriptTweensChainSettingsCallBackAndReadNilOnceKilled) {
  Run(R"(
    seen, done = {}, 0
    t = Tween.Float(0, 10, 0.2, function(v) seen[#seen + 1] = v end)
    assert(t:SetEase(Ease.Linear):SetDelay(0.1) == t)
    t:OnComplete(function() done = done + 1 end)
    go = GameObject.New('Box')
    s = Sequence.New()
    s:Append(Tween.Scale(go.transform, Vector3.New(2, 2, 2), 0.2):SetEase(Ease.Linear))
     :AppendCallback(function() order = (order or '') .. 'seq' end)
    assert(t:IsPlaying() and Tween.Float(0, 1, 1, nil):IsActive())
  )");
  runFrames(4);
  EXPECT_TRUE(Eval("#seen == 2 and math.abs(seen[1] - 5) < 1e-4 and seen[2] == 10 and done == 1"));
  EXPECT_TRUE(Eval("math.abs(go.transform.localScale.x - 2) < 1e-4 and order == 'seq'"));
  EXPECT_TRUE(Eval("IsNull(t)"));  // a killed tween's handle reads as destroyed
  Run("assert(Tween.KillAll(false) == 1)");                 // the untouched 1 s float tween
}

TEST_F(TweenBindingTest, ScriptsSetAnimatorParametersAndReadItsState) {
  auto* go = engine::GameObject::Create("Win");
  auto* a = go->AddComponent<engine::Animator>();
  // The transition needs both conditions, Show being true and N equal to 2, so the script sets
  // both. The clip then takes localScale.y from 0 to 3 in 0.1 seconds.
  a->setRuntimeAnimatorController(engine::AnimatorController::FromJson(R"({
    "parameters": [{"name": "Show", "type": "Bool"}, {"name": "N", "type": "Int"}],
    "states": [{"name": "Idle"}, {"name": "Open", "clip": {"curves": [{"property": "localScale.y", "keys": [[0, 0], [0.1, 3]]}]}}],
    "transitions": [{"from": "Idle", "to": "Open", "conditions": [{"parameter": "Show"}, {"parameter": "N", "mode": "Equals", "threshold": 2}]}]
  })", "win"));
  Run(R"(
    anim = GameObject.Find('Win'):GetComponent('Animator')
    anim:SetBool('Show', true)
    anim:SetInteger('N', 2)
    assert(anim:GetBool('Show') and anim:GetInteger('N') == 2)
    assert(Animator.StringToHash('Show') == Animator.StringToHash('Show'))
  )");
  // Three frames leave room for the change of state and for the clip to reach its last key, so the
  // scale can be compared with 3 exactly.
  runFrames(3);
  EXPECT_TRUE(Eval("anim:CurrentStateName() == 'Open' and GameObject.Find('Win').transform.localScale.y == 3"));
  Run("assert(not anim:Play('Nowhere') and anim:Play('Idle') and anim:CurrentStateName() == 'Idle')");
}

}  // namespace
