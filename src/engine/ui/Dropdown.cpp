// SPDX-License-Identifier: MIT
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace orv::engine {

// Shows the chosen option in a caption and opens a list of all options on a click or submit. Show
// copies the template under the outermost enabled canvas, puts a blocker beneath it and makes one
// toggle item per option; a chosen item goes through Pick to Set, which stores the value, and to
// Hide, which removes the list. The copy constructor leaves out list_, blocker_, items_ and the
// value listeners, so a copy does not share the original's open list.
Dropdown::Dropdown(const Dropdown& other)
    : Selectable(other), template_(other.template_), captionText_(other.captionText_), itemText_(other.itemText_),
      captionImage_(other.captionImage_), itemImage_(other.itemImage_), options_(other.options_),
      value_(other.value_) {}

void Dropdown::setCaptionText(Text* t) {
  captionText_ = t;
  RefreshShownValue();
}

void Dropdown::setCaptionImage(Image* i) {
  captionImage_ = i;
  RefreshShownValue();
}

void Dropdown::setOptions(std::vector<OptionData> o) {
  options_ = std::move(o);
  RefreshShownValue();
}

void Dropdown::AddOption(OptionData o) {
  options_.push_back(std::move(o));
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options_.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

std::vector<std::string> Dropdown::optionTexts() const {
  std::vector<std::string> out;
  for (const auto& o : options_) out.push_back(o.text);
  return out;
}

void Dropdown::setOptionTexts(std::vector<std::string> texts) {
  // value_ is kept, unlike in ClearOptions: with value 2 and three new texts, the third is shown.
  options_.clear();
  AddOptions(texts);
}

void Dropdown::Set(int v, bool notify) {
  // With three options 7 becomes 2 and -1 becomes 0. The empty case is separate because std::clamp
  // must not get an upper bound of -1.
  v = options_.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
  const bool changed = v != value_;
  value_ = v;
  RefreshShownValue();
  // Listeners run after the value and caption are updated, and only if the clamped value differs
  // from the old one.
  if (changed && notify) onValueChanged_.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
  // With no options, or a value_ beyond a newly set shorter list, this is null and the caption is
  // emptied.
  const OptionData* o = value_ >= 0 && value_ < static_cast<int>(options_.size()) ? &options_[value_] : nullptr;
  if (Text* t = captionText_.get()) t->setText(o ? o->text : std::string());
  if (Image* i = captionImage_.get()) {
    i->setSprite(o ? o->image : nullptr);
  }
}

void Dropdown::Start() { RefreshShownValue(); }

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (!IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
  if (IsExpanded())
    Hide();
  else
    Show();
}

void Dropdown::OnSubmit(BaseEventData& e) {
  if (!IsInteractable()) return;
  e.Use();
  Show();
}

void Dropdown::OnCancel(BaseEventData& e) {
  // With the list closed the event stays unused, so something else can still take the cancel.
  if (!IsExpanded()) return;
  e.Use();
  Hide();
}

void Dropdown::OnDisable() {
  // The open list hangs under the canvas, not under this object, so it has to be closed
  // explicitly.
  if (IsExpanded()) Hide();
  Selectable::OnDisable();
}

namespace {

// The first component of type T below `root` whose object has `name`.
template <class T>
T* FindNamed(GameObject* root, const std::string& name) {
  for (T* c : root->GetComponentsInChildren<T>(true))
    if (c->gameObject()->name() == name) return c;
  return nullptr;
}

}  // namespace

void Dropdown::Show() {
  RectTransform* tpl = template_.get();
  if (IsExpanded() || !tpl || !Engine::Exists()) return;
  Canvas* canvas = nullptr;
  // The walk does not stop at the first match: the last one assigned is the outermost enabled
  // canvas.
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) canvas = c;
  if (!canvas) return;
  Engine& engine = Engine::Get();
  auto* root = canvas->rectTransform();

  // Where the template sits, before anything moves.
  tpl->gameObject()->SetActive(true);
  // The template was inactive until now, so the layout is brought up to date before its position
  // and size are read.
  CanvasUpdateRegistry::PerformLayoutUpdate();
  const glm::vec3 pivotWorld = tpl->localToWorldMatrix() * glm::vec4(0, 0, 0, 1);
  const glm::vec2 tplSize = tpl->rect().size();
  // Copied while the template is active; the template is switched off again right after.
  GameObject* list = engine.Instantiate(tpl->gameObject(), root);
  tpl->gameObject()->SetActive(false);
  list->setName("Dropdown List");

  // The blocker under the list: the whole canvas, transparent, closes the list.
  RectTransform* blocker = RectTransform::Create("Blocker", root);
  blocker->StretchToParent();
  auto* shade = blocker->gameObject()->AddComponent<Image>();
  shade->setColor(Color::Clear());
  blocker->gameObject()->AddComponent<Button>()->onClick().AddListener([this] { Hide(); });
  // Later siblings lie on top, so the blocker goes above the rest of the canvas and the list above
  // the blocker.
  blocker->SetAsLastSibling();
  list->transform()->SetAsLastSibling();

  auto* lrt = dynamic_cast<RectTransform*>(list->transform());
  const Rect rr = root->rect();
  const glm::vec2 local(root->worldToLocalMatrix() * glm::vec4(pivotWorld, 1.0f));
  lrt->setAnchors({0, 0}, {0, 0});
  lrt->setSizeDelta(tplSize);
  // The anchors sit at the root's lower left corner, so the position is measured from there: with
  // rr.min() at (-400, -300), local (50, 20) becomes (450, 320).
  lrt->setAnchoredPosition(local - rr.min());

  // One item per option, from the template item down.
  items_.clear();
  auto* itemToggle = list->GetComponentInChildren<Toggle>(true);
  if (itemToggle) {
    GameObject* itemTpl = itemToggle->gameObject();
    auto* itemRt = dynamic_cast<RectTransform*>(itemTpl->transform());
    const float step = itemRt ? itemRt->rect().height : 20.0f;
    // itemText_ and itemImage_ point into the template, not into the copied list, so their
    // counterparts in each item are found by object name.
    const std::string textName = itemText_ ? itemText_->gameObject()->name() : std::string();
    const std::string imageName = itemImage_ ? itemImage_->gameObject()->name() : std::string();
    for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
      GameObject* item = engine.Instantiate(itemTpl, itemTpl->transform()->parent());
      item->setName("Item " + std::to_string(i) + ": " + options_[i].text);
      item->SetActive(true);
      // With a step of 30, item 2 sits 60 below the template item.
      if (auto* rt = dynamic_cast<RectTransform*>(item->transform()); rt && itemRt)
        rt->setAnchoredPosition(itemRt->anchoredPosition() - glm::vec2(0, step * static_cast<float>(i)));
      if (!textName.empty())
        if (Text* t = FindNamed<Text>(item, textName)) t->setText(options_[i].text);
      if (!imageName.empty())
        if (Image* im = FindNamed<Image>(item, imageName)) im->setSprite(options_[i].image);
      auto* toggle = item->GetComponent<Toggle>();
      toggle->setGroup(nullptr);
      // The initial state is set silently and before the listener is added, so building the list
      // picks nothing.
      toggle->SetIsOnWithoutNotify(i == value_);
      toggle->onValueChanged().AddListener([this, i](bool on) {
        // Clicking the chosen item switches it off, which arrives as false; it still goes to Pick,
        // which closes the list with the value unchanged.
        if (on || i == value_) Pick(i);
      });
      items_.emplace_back(item);
    }
    itemTpl->SetActive(false);
    // The content holds exactly the items; a list taller than them shrinks.
    if (auto* content = dynamic_cast<RectTransform*>(itemTpl->transform()->parent())) {
      const float need = step * static_cast<float>(options_.size());
      const float before = content->rect().height;
      content->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, need);
      if (need < before) {
        // The list gives up the height the content lost, but stays at least one item high: content
        // going from 300 to 90 takes a list of 320 down to 110.
        const float h = std::max(step, tplSize.y - (before - need));
        lrt->setSizeDelta({tplSize.x, h});
      }
    }
  }
  list_ = list;
  blocker_ = blocker->gameObject();
  // Selecting the current option's item lets navigation start from it. Without a toggle in the
  // template items_ is empty and nothing is selected.
  if (!items_.empty() && value_ < static_cast<int>(items_.size()))
    if (auto* t = items_[static_cast<size_t>(value_)]->GetComponent<Toggle>()) t->Select();
}

void Dropdown::Pick(int index) {
  // Set comes first, so value listeners run while the list is still open.
  Set(index, true);
  Hide();
}

void Dropdown::Hide() {
  if (!IsExpanded()) return;
  GameObject* list = list_.get();
  GameObject* blocker = blocker_.get();
  // The members are cleared before the objects are switched off, so code that runs in response
  // finds the dropdown already closed.
  list_ = nullptr;
  blocker_ = nullptr;
  items_.clear();
  for (GameObject* go : {list, blocker})
    if (go) {
      go->SetActive(false);
      if (Engine::Exists()) Engine::Get().Destroy(go);
    }
  // When Hide comes from OnDisable the object may be inactive, and then it does not take the
  // selection back.
  if (gameObject() && gameObject()->activeInHierarchy()) Select();
  OnListClosed();
}

ORV_TYPE(Dropdown, Selectable) {
  type.Field("template", &Dropdown::templateRect, &Dropdown::setTemplateRect)
      .Doc("The inactive list the open list is copied from.")
      .Field("captionText", &Dropdown::captionText, &Dropdown::setCaptionText)
      .Doc("The text showing the chosen option.")
      .Field("captionImage", &Dropdown::captionImage, &Dropdown::setCaptionImage)
      .Doc("The image showing the chosen option's picture.")
      .Field("itemText", &Dropdown::itemText, &Dropdown::setItemText)
      .Doc("The text of the template item that shows an option.")
      .Field("itemImage", &Dropdown::itemImage, &Dropdown::setItemImage)
      .Doc("The image of the template item that shows an option's picture.")
      .Field("options", &Dropdown::optionTexts, &Dropdown::setOptionTexts)
      .Doc("The options' texts.")
      .Field("value", &Dropdown::value, &Dropdown::setValue)
      .Doc("The index of the chosen option.");
}

}  // namespace orv::engine
