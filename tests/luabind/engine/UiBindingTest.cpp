// SPDX-License-Identifier: MIT
// UI components as scripts reach them through the type registry: a canvas,
// a rich text and a mask made by name, their fields read and written.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "luabind/State.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"

using namespace orv;

namespace {

class UiBindingTest : public test::LuaStateTest {};

TEST_F(UiBindingTest, ScriptsBuildARichTextBelowAMaskAndItsMeshFollows) {
  Run(R"(
    local root = GameObject.New('UI')
    root:AddComponent('RectTransform')
    canvas = root:AddComponent('Canvas')
    canvas.sortingOrder = 5
    local label = GameObject.New('Label')
    label:AddComponent('RectTransform')
    label.transform:SetParent(root.transform, false)
    assert(label:AddComponent('RectMask2D') ~= nil, 'masks by name')
    text = label:AddComponent('Text')
    text.fontSize = 24
    text.supportRichText = true
    text.text = '<b>OK</b> 確定'
    assert(text.fontSize == 24 and text.supportRichText and text.text == '<b>OK</b> 確定')
  )");
  runFrames(1);
  auto* text = engine::GameObject::Find("UI/Label")->GetComponent<engine::Text>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->mesh().currentVertCount(), 12 * 4) << "one quad per character, tags included";
  EXPECT_EQ(text->fontSize(), 24);
  Run("text.fontSize = 30");
  const int builds = text->meshBuilds();
  runFrames(1);
  EXPECT_EQ(text->meshBuilds(), builds + 1) << "a field written by a script marks the mesh";
}

}  // namespace
