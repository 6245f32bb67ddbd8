// SPDX-License-Identifier: MIT
// A control that shows the chosen one of its options and, when clicked (or
// on Return), opens a list of all of them to pick from.
//
// The list is made from `template` (an inactive child the author builds):
// somewhere below it an item with a Toggle, whose Text named like itemText
// and Image named like itemImage show an option. Opening copies the template
// next to it, one item per option stacked downwards from the template item,
// with the chosen option's toggle on, and puts a transparent blocker over
// the whole canvas below the list: a click outside the list closes it
// without a change. Picking an item sets `value` (onValueChanged when it
// changed) and closes the list. Escape closes it too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/ValueEvent.h"

namespace orv::engine {

class Image;
class Sprite;
class Text;

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler {
  ORV_COMPONENT(Dropdown)

 public:
  struct OptionData {
    std::string text;
    std::shared_ptr<Sprite> image;
  };

  Dropdown() = default;
  Dropdown(const Dropdown& other);
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  RectTransform* templateRect() const { return template_.get(); }
  void setTemplateRect(RectTransform* t) { template_ = t; }
  Text* captionText() const { return captionText_.get(); }
  void setCaptionText(Text* t);
  Image* captionImage() const { return captionImage_.get(); }
  void setCaptionImage(Image* i);
  Text* itemText() const { return itemText_.get(); }
  void setItemText(Text* t) { itemText_ = t; }
  Image* itemImage() const { return itemImage_.get(); }
  void setItemImage(Image* i) { itemImage_ = i; }

  const std::vector<OptionData>& options() const { return options_; }
  void setOptions(std::vector<OptionData> o);
  void AddOptions(const std::vector<std::string>& texts);
  void AddOption(OptionData o);
  void ClearOptions();
  // The option names, for templates ("options": ["A", "B"]).
  std::vector<std::string> optionTexts() const;
  void setOptionTexts(std::vector<std::string> texts);

  int value() const { return value_; }
  // Clamped to the options; notifies onValueChanged when it changes.
  void setValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }
  ValueEvent<int>& onValueChanged() { return onValueChanged_; }

  void Show();
  void Hide();
  bool IsExpanded() const { return static_cast<bool>(list_); }
  // The open list (nullptr while closed) and its items, for tests and scripts.
  GameObject* list() const { return list_.get(); }
  const std::vector<Handle<GameObject>>& items() const { return items_; }
  // Shows the chosen option in the caption.
  void RefreshShownValue();

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnCancel(BaseEventData& eventData) override;
  void OnDisable() override;
  void Start() override;

 protected:
  // Called each time the open list closes, whether or not a new option was picked.
  virtual void OnListClosed() {}
  void Set(int v, bool notify);

 private:
  void Pick(int index);
  Handle<RectTransform> template_;
  Handle<Text> captionText_, itemText_;
  Handle<Image> captionImage_, itemImage_;
  std::vector<OptionData> options_;
  int value_ = 0;
  ValueEvent<int> onValueChanged_;
  Handle<GameObject> list_, blocker_;
  std::vector<Handle<GameObject>> items_;
};

}  // namespace orv::engine
