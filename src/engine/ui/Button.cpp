// SPDX-License-Identifier: MIT
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"

namespace orv::engine {

int ClickEvent::AddListener(Listener listener) {
  const int id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void ClickEvent::RemoveListener(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; }),
                   listeners_.end());
}

void ClickEvent::RemoveAllListeners() { listeners_.clear(); }

void ClickEvent::Invoke() {
  // A listener may change the list (or destroy the button): call a copy.
  const auto listeners = listeners_;
  for (const auto& [id, fn] : listeners) {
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

Button::Button(const Button& other)
    : Component(other),
      normalColor(other.normalColor),
      pressedColor(other.pressedColor),
      disabledColor(other.disabledColor),
      interactable_(other.interactable_) {}

Graphic* Button::targetGraphic() const {
  if (targetSet_) return target_.get();
  return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr;
}

void Button::setTargetGraphic(Graphic* g) {
  if (Graphic* old = targetGraphic()) old->setTint(Color::White());
  target_ = g;
  targetSet_ = g != nullptr;
  ApplyTint();
}

void Button::setInteractable(bool value) {
  interactable_ = value;
  if (!value) pressed_ = false;
  ApplyTint();
}

void Button::ApplyTint() {
  Graphic* g = targetGraphic();
  if (!g) return;
  g->setTint(!interactable_ ? disabledColor : pressed_ ? pressedColor : normalColor);
}

void Button::OnEnable() { ApplyTint(); }

void Button::OnDisable() {
  pressed_ = false;
  ApplyTint();
}

void Button::OnPointerDown(PointerEventData& e) {
  if (!interactable_ || e.button != PointerEventData::InputButton::Left) return;
  pressed_ = true;
  ApplyTint();
}

void Button::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  pressed_ = false;
  ApplyTint();
}

void Button::OnPointerClick(PointerEventData& e) {
  if (!interactable_ || !isActiveAndEnabled() || e.button != PointerEventData::InputButton::Left) return;
  onClick_.Invoke();
}

ORV_TYPE(Button, Component) {
  type.Field("interactable", &Button::interactable, &Button::setInteractable)
      .Field("targetGraphic", &Button::targetGraphic, &Button::setTargetGraphic)
      .Field("normalColor", &Button::normalColor)
      .Field("pressedColor", &Button::pressedColor)
      .Field("disabledColor", &Button::disabledColor);
}

}  // namespace orv::engine
