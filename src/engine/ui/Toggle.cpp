// SPDX-License-Identifier: MIT
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"

namespace orv::engine {

// Keeps an on/off state whose user and setter changes pass through Set, which updates the group,
// then the check mark, then the listeners. A group lists raw pointers to its active toggles:
// OnEnable and setGroup register them, OnDisable and setGroup take them out. When one goes on, the
// group writes isOn_ of the others directly instead of calling Set. A copy takes over group,
// graphic and state, but starts without listeners and is not in the group's list until it is
// enabled.
Toggle::Toggle(const Toggle& other)
    : Selectable(other), group_(other.group_), graphic_(other.graphic_), isOn_(other.isOn_) {}

void Toggle::setGraphic(Graphic* g) {
  graphic_ = g;
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic_.get()) g->setTint(isOn_ ? Color::White() : Color::Clear());
}

void Toggle::setGroup(ToggleGroup* g) {
  // Leaves the old group before group_ is overwritten, or that group would keep a pointer to this
  // toggle. An inactive toggle only records the new group; OnEnable registers it later.
  if (ToggleGroup* old = group_.get()) old->Unregister(this);
  group_ = g;
  if (g && isActiveAndEnabled()) {
    g->Register(this);
    if (isOn_) g->NotifyToggleOn(this, true);
  }
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* g = group_.get();
  // The last toggle on in a group that needs one stays on.
  if (!on && g && !g->allowSwitchOff && isActiveAndEnabled() && !g->AnyTogglesOnBut(this)) return;
  isOn_ = on;
  // isOn_ is already true here, and the listeners of the toggles switched off run before this
  // toggle's own.
  if (on && g && isActiveAndEnabled()) g->NotifyToggleOn(this, notify);
  ShowGraphic();
  if (notify) onValueChanged_.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (!IsInteractable() || !isActiveAndEnabled() || e.button != PointerEventData::InputButton::Left) return;
  setIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData& e) {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  e.Use();
  setIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.get()) {
    g->Register(this);
    if (isOn_) g->NotifyToggleOn(this, true);
  }
  ShowGraphic();
}

void Toggle::OnDisable() {
  // isOn_ is kept, so a toggle that is on switches the others off again when it is re-enabled.
  if (ToggleGroup* g = group_.get()) g->Unregister(this);
  Selectable::OnDisable();
}

void ToggleGroup::Register(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) { toggles_.erase(std::remove(toggles_.begin(), toggles_.end(), t), toggles_.end()); }

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

bool ToggleGroup::AnyTogglesOnBut(const Toggle* except) const {
  return std::any_of(toggles_.begin(), toggles_.end(), [except](Toggle* t) { return t != except && t->isOn(); });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
  // Walks a copy, since a listener may register or unregister toggles and so change toggles_
  // during the loop.
  const auto list = toggles_;
  for (Toggle* t : list) {
    if (t == on || !t->isOn_) continue;
    t->isOn_ = false;
    t->ShowGraphic();
    if (notify) t->onValueChanged_.Invoke(false);
  }
}

// Bypasses Set, so it leaves none on even when allowSwitchOff is false; Set would refuse the last
// one.
void ToggleGroup::SetAllTogglesOff(bool notify) {
  const auto list = toggles_;
  for (Toggle* t : list) {
    if (!t->isOn_) continue;
    t->isOn_ = false;
    t->ShowGraphic();
    if (notify) t->onValueChanged_.Invoke(false);
  }
}

ORV_TYPE(Toggle, Selectable) {
  type.Field("isOn", &Toggle::isOn, &Toggle::setIsOn)
      .Doc("Whether it is on; setting it notifies when it changes.")
      .Field("group", &Toggle::group, &Toggle::setGroup)
      .Doc("The group it belongs to (at most one toggle of a group is on).")
      .Field("graphic", &Toggle::graphic, &Toggle::setGraphic)
      .Doc("The check mark, shown while on.");
}

ORV_TYPE(ToggleGroup, Component) {
  type.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff).Doc("Whether every toggle may be off.");
}

}  // namespace orv::engine
