// SPDX-License-Identifier: MIT
#include "client/ui/UIModalPanel.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace orv {

using namespace orv::engine;

namespace {

// Builds the dialog as a tree of rects, shade first and then frame, body, header, texts and
// button, and returns a small value object of handles into it. Create wires everything once;
// afterwards SetTexts and SetActive work through those handles and skip any that are empty. Sizes
// are in the canvas's reference pixels.
constexpr glm::vec2 kPanelSize{500.0f, 300.0f};
constexpr float kHeaderHeight = 60.0f;
constexpr glm::vec2 kButtonSize{180.0f, 52.0f};
constexpr float kButtonBottom = 26.0f;

// The offsets are insets from the parent's lower left and upper right corners, so the upper right
// pair is negative to shrink the rect.
RectTransform* Stretched(const char* name, Transform* parent, glm::vec2 offsetMin = {0, 0},
                         glm::vec2 offsetMax = {0, 0}) {
  RectTransform* rt = RectTransform::Create(name, parent);
  rt->StretchToParent();
  rt->setOffsetMin(offsetMin);
  rt->setOffsetMax(offsetMax);
  return rt;
}

Image* AddImage(RectTransform* rt, Color c, bool raycastTarget) {
  auto* img = rt->gameObject()->AddComponent<Image>();
  img->setColor(c);
  img->raycastTarget = raycastTarget;
  return img;
}

Text* AddText(RectTransform* rt, int size, Color c) {
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->setFontSize(size);
  t->setColor(c);
  t->setAlignment(TextAnchor::MiddleCenter);
  // Text lies over the button and header, and must not take the clicks meant for them.
  t->raycastTarget = false;
  return t;
}

}  // namespace

UIModalPanel UIModalPanel::Create(const std::string& titleText, const std::string& contentText,
                                  const std::string& buttonText, std::function<void()> onClick, Canvas* canvas) {
  EventSystem::EnsureExists();
  UIModalPanel p;
  RectTransform* top = nullptr;
  // Either way top becomes the root, so hiding the root hides the shade together with the panel.
  if (!canvas) {
    canvas = Canvas::Create("UIModalPanel");
    canvas->sortingOrder = kSortingOrder;
    top = canvas->rectTransform();
  } else {
    top = Stretched("UIModalPanel", canvas->transform());
  }
  p.root = top->gameObject();

  // The shade dims the game and swallows clicks around the dialog.
  AddImage(Stretched("Shade", top), Color::FromBytes(0, 0, 0, 150), true);

  RectTransform* frame = RectTransform::Create("Frame", top);
  frame->setSizeDelta(kPanelSize);
  AddImage(frame, Color::FromBytes(118, 132, 160), true);

  // The inset of 2 leaves the frame's colour visible as a thin border and makes the body 496 x
  // 296.
  RectTransform* body = Stretched("Body", frame, {2, 2}, {-2, -2});
  AddImage(body, Color::FromBytes(34, 40, 54), true);

  RectTransform* header = RectTransform::Create("Header", body);
  // Anchored along the body's top edge with the pivot there too, so a width delta of 0 means full
  // width and the bar hangs 60 down.
  header->setAnchors({0, 1}, {1, 1});
  header->setPivot({0.5f, 1.0f});
  header->setSizeDelta({0, kHeaderHeight});
  header->setAnchoredPosition({0, 0});
  AddImage(header, Color::FromBytes(50, 62, 88), true);
  p.title = AddText(Stretched("Title", header, {16, 0}, {-16, 0}), 26, Color::White());

  // The bottom inset is 26 + 52 + 14 = 92, clearing the button, and the top inset 60 + 10 = 70,
  // clearing the header; this leaves 432 x 134 for the text.
  p.content = AddText(Stretched("Content", body, {32, kButtonBottom + kButtonSize.y + 14}, {-32, -kHeaderHeight - 10}),
                      22, Color::FromBytes(228, 231, 238));

  // A darker copy a few pixels lower gives the button an edge to press.
  RectTransform* shadow = RectTransform::Create("ButtonShadow", body);
  shadow->setAnchors({0.5f, 0}, {0.5f, 0});
  shadow->setPivot({0.5f, 0});
  shadow->setSizeDelta(kButtonSize);
  // Its bottom edge sits at 22 against the button's 26, so a strip of 4 stays uncovered.
  shadow->setAnchoredPosition({0, kButtonBottom - 4});
  AddImage(shadow, Color::FromBytes(22, 70, 140), false);

  RectTransform* button = RectTransform::Create("Button", body);
  button->setAnchors({0.5f, 0}, {0.5f, 0});
  button->setPivot({0.5f, 0});
  button->setSizeDelta(kButtonSize);
  button->setAnchoredPosition({0, kButtonBottom});
  AddImage(button, Color::FromBytes(52, 132, 228), true);
  auto* control = button->gameObject()->AddComponent<Button>();
  control->pressedColor = Color::FromBytes(190, 190, 190);
  p.buttonControl = control;
  auto* hub = button->gameObject()->AddComponent<UIEvent>();
  p.button = hub;
  p.buttonLabel = AddText(Stretched("Label", button), 24, Color::White());

  p.SetTexts(titleText, contentText, buttonText);
  // The callback is moved into the listener and the event argument dropped; with no onClick, a
  // caller can still set a listener through the button handle.
  if (onClick) hub->SetListener(EventTriggerType::PointerClick, [cb = std::move(onClick)](UIEvent&) { cb(); });
  return p;
}

void UIModalPanel::SetTexts(const std::string& t, const std::string& c, const std::string& b) {
  if (title) title->setText(t);
  if (content) content->setText(c);
  if (buttonLabel) buttonLabel->setText(b);
}

void UIModalPanel::SetActive(bool active) {
  if (root) root->SetActive(active);
}

}  // namespace orv
