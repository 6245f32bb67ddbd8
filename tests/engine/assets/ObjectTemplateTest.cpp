// SPDX-License-Identifier: MIT
// Object templates: built through the type registry, references inside the
// tree and to assets by name, the parts it cannot build left out with one
// line each, and a live tree written and read back unchanged.
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "support/TestEngine.h"

using namespace orv::engine;

namespace {

// Turns JSON templates into live GameObject trees and live trees back into JSON. One test loads a
// template through a bundle, so that it can name a font lying in the same bundle, and compares the
// tree and the logged errors with the faults planted in the text. The others write a tree, build a
// copy from the text and write that again, or hand the constructor text it must throw on.
class ObjectTemplateTest : public orv::test::EngineTest {};

// Button 3 refers to Text 12, which belongs to an object further down, so references can be
// settled only once the whole tree exists. Four faults are planted: the type Wobbler, the field
// bogus, the reference 99 and a text where interactable wants a truth value.
const char* kPanel = R"({"objects": [
  {"id": 1, "parent": 0, "fields": {"name": "Panel", "layer": 5},
   "transform": {"id": 2, "type": "Transform", "fields": {"localPosition": [1, 2, 3]}},
   "components": [
     {"id": 3, "type": "Button", "fields": {"targetGraphic": {"ref": 12}, "interactable": false}},
     {"id": 4, "type": "Wobbler", "fields": {}}]},
  {"id": 10, "parent": 1, "fields": {"name": "Label"},
   "components": [
     {"id": 12, "type": "Text", "fields": {"text": "Hi", "fontSize": 30, "fontStyle": "Bold",
                                           "font": {"asset": "font_common"}, "bogus": 1}},
     {"id": 13, "type": "Button", "fields": {"targetGraphic": {"ref": 99}, "interactable": "yes"}}]}]})";

TEST_F(ObjectTemplateTest, BuildsTheTreeAndLeavesOutWhatItCannotBuild) {
  const std::string ttf = orv::test::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  BundleWriter w;
  w.Add("fonts/font_common.ttf", AssetType::Font, std::vector<uint8_t>(ttf.begin(), ttf.end()));
  // strlen leaves out the closing zero byte, which is not part of the JSON.
  w.Add("ui/panel.prefab.json", AssetType::ObjectTemplate, std::vector<uint8_t>(kPanel, kPanel + strlen(kPanel)));
  auto bundle = AssetBundle::LoadFromMemory(w.ToBytes(), "ui.ab");
  ASSERT_TRUE(bundle);
  auto tpl = std::dynamic_pointer_cast<ObjectTemplate>(bundle->LoadAsset("panel"));
  ASSERT_TRUE(tpl);

  GameObject* root = tpl->Instantiate();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name(), "Panel");
  EXPECT_EQ(root->layer(), 5);
  EXPECT_EQ(root->transform()->localPosition(), glm::vec3(1, 2, 3));
  ASSERT_EQ(root->transform()->childCount(), 1);
  GameObject* label = root->transform()->GetChild(0)->gameObject();
  auto* text = label->GetComponent<Text>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "Hi");
  EXPECT_EQ(text->fontSize, 30);
  EXPECT_EQ(text->fontStyle, FontStyle::Bold);
  ASSERT_TRUE(text->font());
  // The very font object of the bundle's asset, not a second one made from the same file.
  EXPECT_EQ(text->font(), std::dynamic_pointer_cast<FontAsset>(bundle->LoadAsset("font_common"))->font());
  auto* button = root->GetComponent<Button>();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->targetGraphic(), text) << "a reference into the same tree";
  EXPECT_FALSE(button->interactable());

  // One line for each planted fault, and the total of 4 below shows that nothing else was
  // complained about. Count before the second Instantiate, which goes through the same faulty text
  // again.
  EXPECT_EQ(log().Count(LogLevel::Error, "unknown component type \"Wobbler\""), 1);
  EXPECT_EQ(log().Count(LogLevel::Error, "has no field \"bogus\""), 1);
  EXPECT_EQ(log().Count(LogLevel::Error, "reference 99 is not in the template"), 1);
  EXPECT_EQ(log().Count(LogLevel::Error, "Button.interactable left out"), 1);
  EXPECT_EQ(log().Count(LogLevel::Error), 4);

  // A second copy is a new tree.
  GameObject* again = tpl->Instantiate();
  EXPECT_NE(again, root);
  // The copy's button must point at the copy's own Text, not at the one in the first tree.
  EXPECT_EQ(again->GetComponent<Button>()->targetGraphic(),
            again->transform()->GetChild(0)->gameObject()->GetComponent<Text>());
}

TEST_F(ObjectTemplateTest, ALiveTreeIsWrittenAndReadBackUnchanged) {
  GameObject* root = GameObject::Create("Root");
  root->transform()->setLocalScale({2, 2, 2});
  GameObject* child = GameObject::Create("Child");
  child->transform()->SetParent(root->transform(), false);
  auto* text = child->AddComponent<Text>();
  text->setText("words");
  auto* button = root->AddComponent<Button>();
  // The target sits on the child, so the written text has to carry a reference from one object to
  // another.
  button->setTargetGraphic(text);
  const std::string written = ObjectTemplate::Write(*root);
  ObjectTemplate tpl("copy", written);
  GameObject* copy = tpl.Instantiate();
  ASSERT_TRUE(copy);
  // Comparing the two texts covers names, scale, parentage, fields and references at once. It also
  // needs ids to be given out the same way for equal trees.
  EXPECT_EQ(ObjectTemplate::Write(*copy), written);
  EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(ObjectTemplateTest, TextThatIsNotATemplateIsRefused) {
  // In turn: a list at the top, no objects, an empty list, an object without an id, a parent 7
  // that does not exist, and no JSON at all. The constructor itself throws, so no broken template
  // ever gets as far as Instantiate.
  for (const char* bad : {"[]", "{}", R"({"objects": []})", R"({"objects": [{"name": "x"}]})",
                          R"({"objects": [{"id": 1, "parent": 7}]})", "not json"})
    EXPECT_ANY_THROW(ObjectTemplate("t", bad)) << bad;
}

}  // namespace
