// SPDX-License-Identifier: MIT
// The controls driven by synthetic pointer and key events on the manual
// clock: toggles in a group, a slider, a scroll view that glides and springs
// back, a dropdown's list, an input field with and without the on-screen
// keyboard.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "engine/ui/UiTestEngine.h"
#include "support/TestUi.h"

using namespace orv::engine;

namespace {

// Drives UI controls with simulated presses, moves, wheel steps, keys and typed text, then checks
// what they report and show. The base fixture makes an 800 x 600 canvas whose reference resolution
// equals the screen, so the numbers in the tests serve as layout units and as pointer positions
// alike. Input goes in through the event system, which passes it to the object under the pointer
// or to the selected one, and results come back through listeners, getters and rect positions.
// Time moves with the frames a test runs, so glides, springs and other deferred work need
// runFrames() before their result is read.
class ControlsTest : public orv::test::UiTestEngine {
 protected:
  void SetUp() override {
    Start(800, 600);
    canvas = Canvas::Create();
    canvas->referenceResolution = {800, 600};
    es = EventSystem::EnsureExists();
  }
  // A rect with its bottom-left corner at (x, y) in its parent, with an image.
  RectTransform* Box(const std::string& name, Transform* parent, float x, float y, float w, float h) {
    RectTransform* rt = orv::test::CornerRect(name, parent, x, y, w, h);
    // The image is what the pointer can hit, so a press inside the rect reaches a handler on this
    // object or on one of its parents.
    rt->gameObject()->AddComponent<Image>();
    return rt;
  }
  // Press, move in `steps` frames, release, one frame each.
  void DragOverFrames(glm::vec2 from, glm::vec2 to, int steps) {
    // The frames after the press and after each move let the clock advance between pointer
    // positions; without them a scroll view would have no time span from which to work out a
    // speed.
    es->SimulatePointerDown(from);
    runFrames(1);
    for (int i = 1; i <= steps; ++i) {
      // Each point is worked out from the start, not from the previous point, so the last step (i
      // equal to steps) lands on `to`. With steps 0 the loop is skipped and the pointer is
      // released without having moved.
      es->SimulatePointerMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      runFrames(1);
    }
    // No frame follows the release, so the caller can still read position and speed as the drag
    // left them.
    es->SimulatePointerUp(to);
  }
  Canvas* canvas = nullptr;
  EventSystem* es = nullptr;
};

TEST_F(ControlsTest, TogglesInAGroupKeepExactlyOneOn) {
  auto* group = Box("group", canvas->transform(), 0, 0, 400, 100)->gameObject()->AddComponent<ToggleGroup>();
  Toggle* t[3];
  std::vector<std::string> changes;
  for (int i = 0; i < 3; ++i) {
    RectTransform* rt = Box("t" + std::to_string(i), group->transform(), 10 + 100.0f * i, 10, 80, 80);
    t[i] = rt->gameObject()->AddComponent<Toggle>();
    // The starting state is set before the toggle joins the group and before it has a listener, so
    // `changes` records only what the clicks cause.
    t[i]->SetIsOnWithoutNotify(i == 0);
    t[i]->setGraphic(Box("check", rt, 20, 20, 40, 40)->gameObject()->GetComponent<Image>());
    t[i]->setGroup(group);
    // The index is captured by value because the loop variable is gone when the listener runs;
    // `changes` is captured by reference and must outlive the last click.
    t[i]->onValueChanged().AddListener([&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "on" : "off")); });
  }
  // The middle of the second toggle, which covers x 110 to 190 and y 10 to 90.
  es->SimulateClick({150, 50});
  EXPECT_TRUE(t[1]->isOn());
  EXPECT_FALSE(t[0]->isOn());
  // The toggle that loses its state reports before the one that gains it, so a listener on the
  // second already finds the first one off.
  EXPECT_EQ(changes, (std::vector<std::string>{"0off", "1on"}));
  EXPECT_EQ(t[0]->graphic()->tint().a, 0.0f) << "the check mark hides";
  es->SimulateClick({150, 50});
  EXPECT_TRUE(t[1]->isOn()) << "the last one on stays on";
  group->allowSwitchOff = true;
  // With switching off allowed, the same click that had no effect above now leaves the group with
  // none on.
  es->SimulateClick({150, 50});
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ControlsTest, SliderFollowsThePointerAndTheKeys) {
  RectTransform* rt = Box("slider", canvas->transform(), 100, 100, 200, 20);
  RectTransform* fillArea = Box("fillArea", rt, 0, 0, 200, 20);
  RectTransform* fill = Box("fill", fillArea, 0, 0, 0, 0);
  // Both anchors start at x = 0, so the fill has no width until the slider moves the right-hand
  // anchor to the value's share of the range.
  fill->setAnchors({0, 0}, {0, 1});
  auto* slider = rt->gameObject()->AddComponent<Slider>();
  slider->setFillRect(fill);
  slider->setMinValue(0);
  slider->setMaxValue(20);
  // The listener is added after the range is set, so `values` holds only changes made by the
  // pointer: two entries, with none added by the release.
  std::vector<float> values;
  slider->onValueChanged().AddListener([&](float v) { values.push_back(v); });
  es->SimulatePointerDown({250, 110});  // 3/4 along
  // The press alone sets the value: (250 - 100) / 200 = 0.75 of the track, and 0.75 of the range 0
  // to 20 is 15.
  EXPECT_FLOAT_EQ(slider->value(), 15.0f);
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.75f);
  es->SimulatePointerMove({400, 110});  // past the end: clamped
  EXPECT_FLOAT_EQ(slider->value(), 20.0f);
  es->SimulatePointerUp({400, 110});
  EXPECT_EQ(values, (std::vector<float>{15.0f, 20.0f}));
  slider->setWholeNumbers(true);
  // Keys go to the selected object, so the slider has to be selected before the arrow key can step
  // it from 20 to 19.
  es->SetSelectedGameObject(rt->gameObject());
  es->SimulateKey(SDLK_LEFT);
  EXPECT_FLOAT_EQ(slider->value(), 19.0f);
  slider->setValue(7.4f);
  EXPECT_FLOAT_EQ(slider->value(), 7.0f);
}

class ScrollViewTest : public ControlsTest {
 protected:
  void SetUp() override {
    // The base SetUp() must run first, as it creates the canvas and the event system used below.
    ControlsTest::SetUp();
    view = Box("view", canvas->transform(), 100, 100, 300, 400);
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    content = RectTransform::Create("content", view);
    // Anchored to the top edge and stretched sideways, with the pivot at the top. The anchored y
    // is then the distance scrolled: 0 shows the top of the list, and 2000 - 400 = 1600 shows its
    // bottom.
    content->setAnchors({0, 1}, {1, 1});
    content->setPivot({0.5f, 1});
    content->setSizeDelta({0, 2000});
    content->setAnchoredPosition({0, 0});
    scroll->setContent(content);
    runFrames(1);
  }
  RectTransform* view = nullptr;
  RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
};

TEST_F(ScrollViewTest, AFlickGlidesWithInertiaAndSettles) {
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f) << "a list starts at its top";
  DragOverFrames({250, 200}, {250, 350}, 5);  // 30 units a frame: 900 units per second
  const float released = content->anchoredPosition().y;
  // Five moves of 30 make 150, but the first one is spent on starting the drag, so the content
  // follows for 4 x 30 = 120.
  EXPECT_NEAR(released, 120.0f, 1e-3) << "the drag starts past the threshold, at the first move";
  EXPECT_GT(scroll->velocity().y, 500.0f);
  runFrames(1);
  EXPECT_GT(content->anchoredPosition().y, released) << "it keeps going after the release";
  float last = content->anchoredPosition().y;
  int frames = 0;
  // The glide must reach a speed of exactly zero. The cap of 600 frames turns a glide that never
  // stops into a failed check below instead of a test that hangs.
  while (scroll->velocity().y != 0 && frames < 600) {
    runFrames(1);
    // No frame may move the content back, which would mean it had overshot and was springing home.
    EXPECT_GE(content->anchoredPosition().y, last);
    last = content->anchoredPosition().y;
    ++frames;
  }
  EXPECT_LT(frames, 300) << "the glide comes to rest";
  EXPECT_LT(last, 1600.0f) << "and stays within the content";
  const float rest = content->anchoredPosition().y;
  runFrames(10);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, rest);
  // The same flick again gives the same path: the clock is the manual one.
  const float before = rest;
  DragOverFrames({250, 200}, {250, 230}, 3);
  runFrames(90);
  // The pointer travels only 30 units here, so a gain of more than 30 has to include some glide
  // after the release.
  EXPECT_GT(content->anchoredPosition().y, before + 30.0f);
}

TEST_F(ScrollViewTest, PulledPastTheEdgeItResistsAndSpringsBack) {
  // Down from the top: the content may be pulled, less than the pointer moved.
  es->SimulatePointerDown({250, 300});
  runFrames(1);
  // Two moves before the next frame: a short one of 10 and then the long pull of 200 that the
  // limit below is compared with.
  es->SimulatePointerMove({250, 290});
  es->SimulatePointerMove({250, 90});
  runFrames(1);
  const float pulled = content->anchoredPosition().y;
  EXPECT_LT(pulled, 0.0f);
  EXPECT_GT(pulled, -200.0f) << "rubber band: less than the 200 moved";
  es->SimulatePointerUp({250, 100});
  runFrames(30);  // one second, ten times the elasticity
  EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.5f);
  EXPECT_EQ(scroll->velocity(), glm::vec2(0.0f));
  // The wheel scrolls by its sensitivity and a bar shows where the view is.
  RectTransform* bar = Box("bar", canvas->transform(), 400, 100, 20, 400);
  RectTransform* handle = Box("handle", bar, 0, 0, 0, 0);
  // With zero offsets the handle's edges lie on its anchors, so the scrollbar can place and size
  // it through the anchors alone.
  handle->setOffsetMin({0, 0});
  handle->setOffsetMax({0, 0});
  auto* sb = bar->gameObject()->AddComponent<Scrollbar>();
  sb->setDirection(ScrollbarDirection::BottomToTop);
  sb->setHandleRect(handle);
  scroll->setVerticalScrollbar(sb);
  scroll->movementType = MovementType::Clamped;
  es->SimulateScroll({250, 300}, {0, -3});
  runFrames(1);
  // Three wheel steps down move the content by 90, which is 30 a step.
  EXPECT_NEAR(content->anchoredPosition().y, 90.0f, 0.01f);
  EXPECT_NEAR(sb->size(), 400.0f / 2000.0f, 1e-4);
  // The bar runs from bottom to top, so 1 is the top of the list: 90 of the 1600 units that can be
  // scrolled leaves 0.94375.
  EXPECT_NEAR(sb->value(), 1.0f - 90.0f / 1600.0f, 1e-4);
  sb->setValue(0.0f);  // the bar scrolls the view to its bottom
  // No frame is run between the two lines: the bar's change has to reach the content within the
  // setValue() call.
  EXPECT_NEAR(content->anchoredPosition().y, 1600.0f, 0.02f);
}

TEST_F(ControlsTest, DropdownOpensAListAndClosesOnAPickOrAClickOutside) {
  // Stops here if there is no default font, since the labels below are made of text.
  ASSERT_TRUE(Font::Default());
  RectTransform* rt = Box("dropdown", canvas->transform(), 100, 400, 200, 30);
  auto* caption = RectTransform::Create("Label", rt)->gameObject()->AddComponent<Text>();
  caption->rectTransform()->StretchToParent();
  // Template: below the control, one item 30 high with a label.
  RectTransform* tpl = Box("Template", rt, 0, -120, 200, 120);
  RectTransform* contentRt = RectTransform::Create("Content", tpl);
  contentRt->setAnchors({0, 1}, {1, 1});
  contentRt->setPivot({0.5f, 1});
  contentRt->setSizeDelta({0, 30});
  RectTransform* item = Box("Item", contentRt, 0, 0, 200, 30);
  item->setAnchors({0, 1}, {1, 1});
  item->setPivot({0.5f, 1});
  item->setSizeDelta({0, 30});
  item->setAnchoredPosition({0, 0});
  item->gameObject()->AddComponent<Toggle>();
  auto* itemLabel = RectTransform::Create("Item Label", item)->gameObject()->AddComponent<Text>();
  // The template is only a pattern for the list, so it is hidden before the dropdown takes it over
  // and stays out of the way of the clicks.
  tpl->gameObject()->SetActive(false);
  auto* dd = rt->gameObject()->AddComponent<Dropdown>();
  dd->setTemplateRect(tpl);
  dd->setCaptionText(caption);
  dd->setItemText(itemLabel);
  dd->AddOptions({"紅", "Green", "Blue"});
  std::vector<int> picked;
  dd->onValueChanged().AddListener([&](int v) { picked.push_back(v); });
  // Adding options shows the first one at once. It does not count as a pick: `picked` later holds
  // the 2 and nothing else.
  EXPECT_EQ(caption->text(), "紅");

  es->SimulateClick({200, 415});
  ASSERT_TRUE(dd->IsExpanded());
  ASSERT_EQ(dd->items().size(), 3u);
  // The item for the current value, 0, opens with its toggle on.
  EXPECT_TRUE(dd->items()[0]->GetComponent<Toggle>()->isOn());
  EXPECT_EQ(dd->items()[2]->GetComponentInChildren<Text>()->text(), "Blue");
  es->SimulateClick({200, 400 - 75});  // the third item: 60..90 below the list's top
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(caption->text(), "Blue");
  EXPECT_EQ(picked, std::vector<int>{2});

  es->SimulateClick({200, 415});
  ASSERT_TRUE(dd->IsExpanded());
  es->SimulateClick({700, 50});  // outside: the blocker closes it
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_EQ(dd->value(), 2);
  // The check allows one frame for the closed list to be removed, so it does not demand that the
  // object vanish within the click itself.
  runFrames(1);
  EXPECT_EQ(engine().Find("Dropdown List"), nullptr) << "the open list is gone";
}

class InputFieldTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // A fatal failure in SetUp() makes gtest skip the test body, so the tests never run on a field
    // that is only half built.
    ASSERT_TRUE(Font::Default());
    RectTransform* rt = Box("field", canvas->transform(), 100, 300, 300, 40);
    RectTransform* textRt = RectTransform::Create("Text", rt);
    textRt->StretchToParent();
    label = textRt->gameObject()->AddComponent<Text>();
    label->setAlignment(TextAnchor::MiddleLeft);
    label->setFontSize(20);
    placeholderText = RectTransform::Create("Placeholder", rt)->gameObject()->AddComponent<Text>();
    placeholderText->setText("Type here");
    field = rt->gameObject()->AddComponent<InputField>();
    field->setTextComponent(label);
    field->setPlaceholder(placeholderText);
    field->onEndEdit().AddListener([this](std::string s) { ended.push_back(s); });
  }
  void Focus() {
    // The centre of the field, which covers x 100 to 400 and y 300 to 340. The ASSERT after it
    // leaves only this helper when it fails; the calling test goes on.
    es->SimulateClick({250, 320});
    runFrames(1);
    ASSERT_TRUE(field->isFocused());
  }
  Text* label = nullptr;
  Text* placeholderText = nullptr;
  InputField* field = nullptr;
  std::vector<std::string> ended;
};

TEST_F(InputFieldTest, TypingEditsAtTheCaretThroughTheChecks) {
  EXPECT_EQ(placeholderText->tint().a, 1.0f);
  Focus();
  es->SimulateTextEditing("ㄋ", 1);
  EXPECT_EQ(label->text(), "ㄋ") << "the composition shows at the caret";
  EXPECT_EQ(field->text(), "");
  es->SimulateTextInput("你好 world");
  EXPECT_EQ(field->text(), "你好 world");
  EXPECT_EQ(placeholderText->tint().a, 0.0f);
  // Positions count characters, not bytes. The text has 8, so six steps left put the caret at 2,
  // and backspace removes the second character.
  for (int i = 0; i < 6; ++i) es->SimulateKey(SDLK_LEFT);
  es->SimulateKey(SDLK_BACKSPACE);
  EXPECT_EQ(field->text(), "你 world");
  es->SimulateKey(SDLK_END);
  // The end is at 7, and two shifted steps select positions 5 to 7, the "ld". The "!" takes their
  // place, which leaves 6 characters with the caret behind them.
  es->SimulateKey(SDLK_LEFT, KMOD_LSHIFT);
  es->SimulateKey(SDLK_LEFT, KMOD_LSHIFT);
  es->SimulateTextInput("!");
  EXPECT_EQ(field->text(), "你 wor!") << "typing replaces the selection";
  EXPECT_EQ(field->caretPosition(), 6);
  runFrames(1);
  EXPECT_GT(field->caretRect().x, label->rectTransform()->rect().xMin() + 40.0f) << "after the text";
  EXPECT_LT(field->caretRect().x, label->rectTransform()->rect().xMin() + 120.0f);

  // Escape restores what the field held when it was activated.
  es->SimulateKey(SDLK_ESCAPE);
  EXPECT_TRUE(field->wasCanceled());
  EXPECT_EQ(field->text(), "");
  // Cancelling an edit also raises onEndEdit, with the restored text and not the discarded one.
  EXPECT_EQ(ended, std::vector<std::string>{""});

  // Content types, a check of our own and the limit.
  field->contentType = ContentType::IntegerNumber;
  field->setCharacterLimit(5);
  // Returning 0 drops the character. This check works together with the content type and does not
  // replace it.
  field->onValidateInput = [](const std::string&, int, char32_t c) -> char32_t { return c == '7' ? 0 : c; };
  // With nothing selected, the click in Focus() has to select and activate the field afresh.
  es->SetSelectedGameObject(nullptr);
  Focus();
  es->SimulateTextInput("-12a-37.456");
  // The letter, the second minus and the point fail the integer check, and the 7 fails the check
  // above. The 4 brings the text to the limit of 5, so the 5 and 6 are dropped.
  EXPECT_EQ(field->text(), "-1234");
  es->SimulateKey(SDLK_RETURN);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended.back(), "-1234");
}

TEST_F(InputFieldTest, WithAnOnScreenKeyboardTheKeyboardEditsAndCoversTheScreenBottom) {
  // Has to come before Focus(), because activating the field is what opens the keyboard.
  TouchScreenKeyboard::SetSupported(true);
  field->setText("abc");
  Focus();
  TouchScreenKeyboard* kb = field->touchScreenKeyboard();
  ASSERT_NE(kb, nullptr);
  EXPECT_EQ(kb->text(), "abc");
  EXPECT_TRUE(TouchScreenKeyboard::visible());
  EXPECT_FLOAT_EQ(TouchScreenKeyboard::area().height, 240.0f);  // 0.4 of 600
  // The keys now edit the keyboard's text, "abc" to "abcd" to "ab", and the field is read after a
  // frame has carried the result over.
  es->SimulateTextInput("d");
  es->SimulateKey(SDLK_BACKSPACE);
  es->SimulateKey(SDLK_BACKSPACE);
  runFrames(1);
  EXPECT_EQ(field->text(), "ab");
  es->SimulateKey(SDLK_RETURN);  // Done
  runFrames(1);
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(TouchScreenKeyboard::visible());
  EXPECT_EQ(TouchScreenKeyboard::area().height, 0.0f);
  // Just one entry: setting "abc" from code does not raise onEndEdit, only finishing the edit
  // does.
  EXPECT_EQ(ended, std::vector<std::string>{"ab"});
}

}  // namespace
