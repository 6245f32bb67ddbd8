// SPDX-License-Identifier: MIT
// A clickable control: a left click (press and release on it), or Return
// while it is selected, raises onClick while it is interactable. It tints its
// target graphic by its state (Selectable.h).
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Color.h"
#include "engine/ui/Selectable.h"

namespace orv::engine {

class Graphic;

// Listeners called in the order they were added. A listener may add or remove
// listeners while it runs; that takes effect from the next Invoke. An
// exception from one listener is logged and the next still runs.
class ClickEvent {
 public:
  using Listener = std::function<void()>;
  // Returns an id for RemoveListener.
  int AddListener(Listener listener);
  void RemoveListener(int id);
  void RemoveAllListeners();
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  void Invoke();

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
  ORV_COMPONENT(Button)

 public:
  Button() = default;
  // Settings only: listeners added at run time are not copied.
  Button(const Button& other) : Selectable(other) {}
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  ClickEvent& onClick() { return onClick_; }

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;

 private:
  ClickEvent onClick_;
};

}  // namespace orv::engine
