// SPDX-License-Identifier: MIT
// A clickable control: a left click (press and release on it) while
// interactable raises onClick. While pressed it tints its target graphic
// (the graphic on the same object unless set) by pressedColor; not
// interactable, by disabledColor.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Color.h"
#include "engine/ui/EventInterfaces.h"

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

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
  ORV_COMPONENT(Button)

 public:
  Button() = default;
  // Settings only: listeners added at run time are not copied.
  Button(const Button& other);
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  ClickEvent& onClick() { return onClick_; }

  bool interactable() const { return interactable_; }
  void setInteractable(bool value);
  // nullptr: the graphic on the same object.
  void setTargetGraphic(Graphic* g);
  Graphic* targetGraphic() const;

  Color normalColor = Color::White();
  Color pressedColor = Color::FromBytes(200, 200, 200);
  Color disabledColor = Color::FromBytes(200, 200, 200, 128);

  bool pressed() const { return pressed_; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerClick(PointerEventData& eventData) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ApplyTint();
  ClickEvent onClick_;
  Handle<Graphic> target_;
  bool targetSet_ = false;
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace orv::engine
