// SPDX-License-Identifier: MIT
#include "client/ui/UIDropdown.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace orv {

void UIDropdown::setValue(int v) {
  SetValueWithoutNotify(v);
  Notify();
}

std::string UIDropdown::captionTextString() const {
  engine::Text* t = captionText();
  return t ? t->text() : std::string();
}

void UIDropdown::AddOption(const std::string& option) { engine::Dropdown::AddOption({option, nullptr}); }

void UIDropdown::AddSpriteOption(std::shared_ptr<engine::Sprite> option) {
  engine::Dropdown::AddOption({std::string(), std::move(option)});
}

void UIDropdown::AddListener(Listener listener, const void* identity) {
  if (identity && std::any_of(listeners_.begin(), listeners_.end(), [identity](const Entry& e) { return e.identity == identity; }))
    return;
  listeners_.push_back({std::move(listener), identity});
}

void UIDropdown::Notify() {
  // A listener may add more; those hear the next notification.
  const auto list = listeners_;
  for (const auto& e : list)
    if (e.listener) e.listener(value());
}

void UIDropdown::OnListClosed() {
  // The list closes from an event or a key: nobody above can take the error.
  try {
    Notify();
  } catch (const std::exception& e) {
    engine::Log::Exception(e.what());
  }
}

ORV_TYPE(UIDropdown, engine::Dropdown) {}

}  // namespace orv
