// SPDX-License-Identifier: MIT
// The client's small widgets and scrolling containers, natively and from
// scripts: placeholders kept through the on-screen keyboard, the slider's
// colour, the dropdown's notifications, the recycling grid's pool and the
// loop list glue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui/UIDropdown.h"
#include "client/ui/UIInputField.h"
#include "client/ui/UILoopScrollItem.h"
#include "client/ui/UILoopScrollRect.h"
#include "client/ui/UIScrollContent.h"
#include "client/ui/UIScrollOnCenter.h"
#include "client/ui/UISliderColor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "support/ScriptTests.h"
#include "support/TestEngine.h"

using namespace orv;
using namespace orv::engine;

namespace {

// Exercises the small UI widgets and scrolling containers, from C++ and from scripts. The native
// tests build an object tree by hand under a shared canvas, change something, then run frames
// before checking whatever a component does in its per-frame work. Callbacks only record what they
// were given, so the expectations can check both the order and the number of calls. The script
// tests keep their state in script globals, which carry over from one Run to the next Run or Eval.
const std::string kSmile = "<quad id=3 a=emoji s=smile w=24 h=24 c=1 o=0 size=24 />";
const std::string kStar = "<quad id=7 a=emoji s=star w=24 h=24 c=2 o=0 size=24 />";

// Returns the transform so that a call can chain straight into gameObject()->AddComponent or serve
// as the parent of the next Rect.
RectTransform* Rect(const std::string& name, Transform* parent, glm::vec2 size) {
  RectTransform* rt = RectTransform::Create(name, parent);
  rt->setSizeDelta(size);
  return rt;
}

class UIWidgetsTest : public test::EngineTest {
 protected:
  // The base fixture is set up first, before the objects that every test here hangs its tree on
  // are created.
  void SetUp() override {
    EngineTest::SetUp();
    canvas = Canvas::Create();
    es = EventSystem::EnsureExists();
  }
  Canvas* canvas = nullptr;
  EventSystem* es = nullptr;
};

// Follows one text through its two forms: the field and label hold the full markup, the keyboard
// holds short tokens, and the callback turns a token back into markup after an edit.
TEST_F(UIWidgetsTest, InputFieldKeepsImagePlaceholdersWhileTheKeyboardEdits) {
  // Must come before the field is selected, because the test needs that selection to open a
  // keyboard.
  TouchScreenKeyboard::SetSupported(true);
  RectTransform* rt = Rect("field", canvas->transform(), {300, 40});
  rt->gameObject()->AddComponent<Image>();
  auto* label = Rect("Text", rt, {300, 40})->gameObject()->AddComponent<Text>();
  label->setSupportRichText(true);
  auto* field = rt->gameObject()->AddComponent<UIInputField>();
  field->setTextComponent(label);
  // Logs each id the field asks for, which shows when widening happens as well as what it yields.
  std::vector<std::string> asked;
  field->Initialize([&](const std::string& id) -> std::optional<std::string> {
    asked.push_back(id);
    if (id == "3") return kSmile;
    if (id == "7") return kStar;
    return std::nullopt;
  });
  const std::string full = "hi " + kSmile + " and " + kStar;
  field->setText(full);
  // Only the id survives shortening, so the rest of the markup can come back only through the
  // callback.
  EXPECT_EQ(UIInputField::Shorten(full), "hi <\u24BA=3> and <\u24BA=7>");

  es->SetSelectedGameObject(rt->gameObject());
  runFrames(1);
  TouchScreenKeyboard* kb = field->touchScreenKeyboard();
  ASSERT_NE(kb, nullptr);
  EXPECT_EQ(kb->text(), "hi <\u24BA=3> and <\u24BA=7>") << "the keyboard edits the short form";
  EXPECT_EQ(field->text(), full) << "unchanged: the full markup stays";
  // The text held as the keyboard opened; the cancel at the end has to bring it back after the
  // field has been edited and emptied.
  EXPECT_EQ(field->original, full);
  runFrames(3);
  EXPECT_EQ(field->text(), full);
  EXPECT_TRUE(asked.empty()) << "nothing to widen while nothing changed";

  es->SimulateTextInput("!");
  runFrames(1);
  EXPECT_EQ(field->text(), full + "!");
  EXPECT_EQ(label->text(), full + "!");
  // One typed character widens the whole text again: both ids are asked for, once each and in text
  // order.
  EXPECT_EQ(asked, (std::vector<std::string>{"3", "7"}));

  // A token the maker does not know stays in its short form.
  kb->setText("<\u24BA=9> <\u24BA=3>");
  runFrames(1);
  EXPECT_EQ(field->text(), "<\u24BA=9> " + kSmile);
  // Everything deleted: empty.
  kb->setText("");
  runFrames(1);
  EXPECT_EQ(field->text(), "");
  // Cancelled: back to what it held when the keyboard opened.
  kb->Close(true);
  runFrames(2);
  EXPECT_EQ(field->text(), full);
  EXPECT_FALSE(field->isFocused());
}

// Yellow sits at the middle of the range, so 0.75 is halfway through the second half: red is (1 +
// 0) / 2 = 0.5 and green (0.92 + 1) / 2 = 0.96. The values 0 and 1 must give the end colours
// exactly.
TEST_F(UIWidgetsTest, SliderColourBlendsAlongTheDefaultColoursAndKeepsTheFillsAlpha) {
  RectTransform* rt = Rect("slider", canvas->transform(), {200, 20});
  RectTransform* fill = Rect("fill", rt, {0, 0});
  auto* fillImage = fill->gameObject()->AddComponent<Image>();
  // Half transparent, so that a blend which also wrote the alpha would show up.
  fillImage->setColor({1, 1, 1, 0.5f});
  auto* slider = rt->gameObject()->AddComponent<Slider>();
  slider->setFillRect(fill);
  rt->gameObject()->AddComponent<UISliderColor>();
  slider->setValue(0.75f);
  runFrames(1);
  const Color c = fillImage->color();
  EXPECT_NEAR(c.r, 0.5f, 1e-4);  // halfway from yellow (1, 0.92, 0.016) to green (0, 1, 0)
  EXPECT_NEAR(c.g, 0.96f, 1e-4);
  EXPECT_NEAR(c.b, 0.008f, 1e-4);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  slider->setValue(1.0f);
  runFrames(1);
  EXPECT_EQ(fillImage->color(), (Color{0, 1, 0, 0.5f}));
  slider->setValue(0.0f);
  runFrames(1);
  EXPECT_EQ(fillImage->color(), (Color{1, 0, 0, 0.5f}));
}

class UIScrollContentTest : public UIWidgetsTest {
 protected:
  // A vertical grid: a view of 400 x 320 over content anchored at the top.
  UIScrollContent* Grid(glm::vec2 spacing) {
    // The item child serves as the template for the pool, and the grid component is added last,
    // when the scroll view above it and the template below it already exist.
    RectTransform* view = Rect("view", canvas->transform(), {400, 320});
    auto* sr = view->gameObject()->AddComponent<ScrollRect>();
    sr->horizontal = false;
    RectTransform* content = Rect("content", view, {400, 0});
    // Anchor and pivot share the top left corner, so positions grow to the right and go negative
    // downwards.
    content->setAnchors({0, 1}, {0, 1});
    content->setPivot({0, 1});
    Rect("item", content, spacing)->gameObject()->AddComponent<Image>();
    return content->gameObject()->AddComponent<UIScrollContent>();
  }
};

TEST_F(UIScrollContentTest, APoolFitsTheViewAndHidesWhatIsBeyondTheData) {
  UIScrollContent* grid = Grid({100, 100});
  // This is the distance from cell to cell, and an item sits in the middle of its cell: second
  // column, second row gives 100 + 50 = 150 across and 150 down.
  grid->spacing = {100, 100};
  std::vector<std::pair<int, int>> filled;
  int initialized = 0;
  grid->onInitialize = [&](const std::vector<RectTransform*>& items) { initialized = static_cast<int>(items.size()); };
  grid->onItemChange = [&](int d, int k) {
    filled.emplace_back(d, k);
    return true;
  };
  grid->Initialize(10);
  // 400 wide at 100 per cell gives 4 columns; with the 6 rows below that makes a pool of 24.
  EXPECT_EQ(grid->horizontalCount, 4);
  EXPECT_EQ(grid->verticalCount, 6);  // ceil(3.2) + 2
  EXPECT_EQ(grid->scrollItems.size(), 24u);
  EXPECT_EQ(initialized, 24);
  EXPECT_TRUE(filled.empty()) << "Initialize asks the scripts for nothing";
  // The pool exists but stays hidden until Reset fills it.
  for (auto& item : grid->scrollItems) EXPECT_FALSE(item->gameObject()->activeSelf());

  grid->Reset(10);
  // Ten items in rows of four: data 10 and 11 of the last row stay hidden.
  int shown = 0;
  for (auto& item : grid->scrollItems) shown += item->gameObject()->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 10);
  // Hidden items cause no callback: 10 calls for a pool of 24.
  ASSERT_EQ(filled.size(), 10u);
  EXPECT_EQ(filled.front(), std::make_pair(0, 0));
  EXPECT_EQ(filled.back(), std::make_pair(9, 9));
  // Data 5 sits in the second row, second column (y down is negative).
  EXPECT_EQ(grid->scrollItems[5]->anchoredPosition(), glm::vec2(150, -150));

  // With no width per cell there is no column count to work out, so Initialize reports an error;
  // the message is matched letter for letter.
  grid->spacing = {0, 100};
  grid->Initialize(10);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "UIScrollContent Initialize spacing.x is zezor !!"));
}

TEST_F(UIWidgetsTest, CarouselCountsPagesGlidesToThemAndMarksThem) {
  // One row, two columns in view, seven items: pages 0..5.
  RectTransform* view = Rect("carousel", canvas->transform(), {200, 100});
  auto* sr = view->gameObject()->AddComponent<ScrollRect>();
  sr->vertical = false;
  auto* pages = view->gameObject()->AddComponent<UIScrollOnCenter>();
  RectTransform* dots = Rect("dots", view, {100, 10});
  Rect("Point", dots, {8, 8})->gameObject()->AddComponent<Image>();
  RectTransform* marks = Rect("marks", view, {200, 10});
  Rect("Image_Prev", marks, {8, 8});
  Rect("Image_Next", marks, {8, 8});
  // Both are assigned before the grid is initialized, since that call already creates the page
  // points and sets the arrows.
  pages->pagePoint = dots;
  pages->pageSwitch = marks;
  RectTransform* content = Rect("content", view, {0, 100});
  content->setAnchors({0, 0}, {0, 1});
  content->setPivot({0, 0.5f});
  Rect("item", content, {100, 100})->gameObject()->AddComponent<Image>();
  auto* grid = content->gameObject()->AddComponent<UIScrollContent>();
  grid->spacing = {100, 100};
  std::vector<int> told;
  pages->onUpdatePage = [&](int p) { told.push_back(p); };
  grid->Initialize(7);
  // Two of the seven items are in view at once, so there are 7 - 2 + 1 = 6 resting places. Only
  // the grid was initialized; the count reaches the pager through it.
  EXPECT_EQ(pages->maxPage, 6);
  EXPECT_EQ(pages->image_PagePoints.size(), 6u);
  EXPECT_FALSE(pages->image_Prev->activeSelf());
  EXPECT_TRUE(pages->image_Next->activeSelf());

  pages->SetCurrentPage(9);
  EXPECT_EQ(pages->currentPage, 5) << "clamped to the last page";
  // Arrows and points change at once, before any frame runs; only the content takes time to glide.
  EXPECT_FALSE(pages->image_Next->activeSelf());
  EXPECT_EQ(pages->image_PagePoints[5]->color(), Color::FromBytes(160, 190, 240, 255));
  EXPECT_EQ(pages->image_PagePoints[0]->color(), Color::White());
  runFrames(60);
  // Page 5 at 100 per item puts the content at -500.
  EXPECT_FLOAT_EQ(content->anchoredPosition().x, -500.0f) << "glided and snapped";
  EXPECT_FALSE(pages->lerpToCenter);

  // A drag of 30 to the right turns back one page: 30 + the check offset 25 is past half a page.
  PointerEventData e;
  pages->OnBeginDrag(e);
  // Stands in for the pointer's movement: the event stays at its defaults, and the distance comes
  // from the content having moved from -500 to -470.
  content->setAnchoredPosition({-470, 0});
  pages->OnEndDrag(e);
  EXPECT_EQ(pages->currentPage, 4);
  EXPECT_EQ(told.back(), 4);
}

// Run returns the error text of a chunk, empty on success.
class UIWidgetsScriptTest : public test::ScriptHostTest {};

TEST_F(UIWidgetsScriptTest, DropdownListenersHearEveryWriteOnceAndAFailureReachesTheWriter) {
  Canvas::Create();
  // dd and heard are globals on purpose, as the later chunks use them; a local ends with its
  // chunk.
  ASSERT_EQ(Run(R"(
    local go = GameObject.New("dd")
    go:AddComponent("RectTransform")
    dd = go:AddComponent("UIDropdown")
    dd:AddOption("A")
    dd:AddOption("B")
    heard = {}
    local function listen(v) heard[#heard + 1] = v end
    dd:AddListener(listen)
    dd:AddListener(listen)
    dd:AddListener(function(v) heard[#heard + 1] = "second" .. v end)
    dd.value = 1
    dd.value = 1
  )"), "");
  // Adding listen twice registers it once, and writing the same value again still notifies: two
  // listeners times two writes make four entries.
  EXPECT_TRUE(Eval("#heard == 4 and heard[1] == 1 and heard[2] == 'second1' and heard[3] == 1 and dd.value == 1"));
  ASSERT_EQ(Run(R"(dd:AddListener(function() error("listener broke") end))"), "");
  const std::string err = Run("dd.value = 0");
  EXPECT_NE(err.find("listener broke"), std::string::npos) << err;
  // Something that is not a function is refused with an error when it is added.
  EXPECT_NE(Run("dd:AddListener(3)"), "");
}

// The view is 400 high and a cell 40, so ten cells fill it; indices 0 to 11 are bound, two more
// than fit, and 12 is not, although the list has 10000 entries.
TEST_F(UIWidgetsScriptTest, LoopListFillsCellsThroughTheScriptAndReportsTheTop) {
  ASSERT_EQ(Run(R"(
    local canvasGo = GameObject.Find("Canvas")
    local view = GameObject.New("list")
    local rt = view:AddComponent("RectTransform")
    rt.sizeDelta = Vector2.New(300, 400)
    view:AddComponent("Image")
    local content = GameObject.New("content")
    content:AddComponent("RectTransform")
    content.transform:SetParent(view.transform, false)
    local cell = GameObject.New("cell")
    local crt = cell:AddComponent("RectTransform")
    crt.sizeDelta = Vector2.New(0, 40)
    cell:AddComponent("UILoopScrollItem")
    cell.transform:SetParent(content.transform, false)
    list = view:AddComponent("LoopVerticalScrollRect")
    list.content = content:GetComponent("RectTransform")
    list.cellTemplate = crt
    glue = view:AddComponent("UILoopScrollRect")
    bound, tops, bottoms = {}, 0, 0
    glue:Initialize(false, function(i, item) bound[i] = item end,
                    function() tops = tops + 1 end, function() bottoms = bottoms + 1 end)
    glue:Reset(10000, true)
  )"), "");
  runFrames(2);
  EXPECT_TRUE(Eval("bound[0] ~= nil and bound[11] ~= nil and bound[12] == nil"));
  EXPECT_TRUE(Eval("tops == 1 and bottoms == 1")) << "a forced reset of a list at rest reports both ends";
}

}  // namespace
