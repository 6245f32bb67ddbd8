// SPDX-License-Identifier: MIT
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ValueEvent.h"

namespace orv::engine {

// Keeps click listeners under numeric ids and runs them when a button is clicked or submitted.
// Both handlers check that the button is interactable and active, then go through
// ClickEvent::Invoke, where an exception is logged and does not stop the remaining listeners.
void LogListenerException(const char* what) { Log::Exception(what); }

int ClickEvent::AddListener(Listener listener) {
  const int id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void ClickEvent::RemoveListener(int id) {
  // Ids come from a rising counter and are not reused after removal, so a stale id matches nothing
  // and leaves the list alone.
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; }),
                   listeners_.end());
}

void ClickEvent::RemoveAllListeners() { listeners_.clear(); }

void ClickEvent::Invoke() {
  // A listener may change the list (or destroy the button): call a copy.
  const auto listeners = listeners_;
  for (const auto& [id, fn] : listeners) {
    // Calling an empty std::function would throw, so empty listeners are passed over.
    if (!fn) continue;
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Exception(e.what());
    } catch (...) {
      Log::Exception("unknown exception in a click listener");
    }
  }
}

void Button::OnPointerClick(PointerEventData& e) {
  if (!IsInteractable() || !isActiveAndEnabled() || e.button != PointerEventData::InputButton::Left) return;
  onClick_.Invoke();
}

void Button::OnSubmit(BaseEventData& e) {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  e.Use();
  onClick_.Invoke();
}

ORV_TYPE(Button, Selectable) {}

}  // namespace orv::engine
