// SPDX-License-Identifier: MIT
// An on/off control: a click or Return flips isOn and raises onValueChanged
// with the new value; `graphic` (the check mark) is shown while on. In a
// ToggleGroup at most one toggle is on (exactly one unless the group allows
// switching all off): switching one on switches the others off.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/ValueEvent.h"

namespace orv::engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
  ORV_COMPONENT(Toggle)

 public:
  Toggle() = default;
  Toggle(const Toggle& other);
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  bool isOn() const { return isOn_; }
  // Notifies onValueChanged when the value changes.
  void setIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const { return group_.get(); }
  void setGroup(ToggleGroup* g);
  Graphic* graphic() const { return graphic_.get(); }
  void setGraphic(Graphic* g);

  ValueEvent<bool>& onValueChanged() { return onValueChanged_; }

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();
  ValueEvent<bool> onValueChanged_;
  Handle<ToggleGroup> group_;
  Handle<Graphic> graphic_;
  bool isOn_ = true;
};

class ToggleGroup : public Component {
  ORV_COMPONENT(ToggleGroup)

 public:
  ToggleGroup() = default;
  ToggleGroup(const ToggleGroup& other) : Component(other), allowSwitchOff(other.allowSwitchOff) {}
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  bool allowSwitchOff = false;
  bool AnyTogglesOn() const;
  bool AnyTogglesOnBut(const Toggle* except) const;
  void SetAllTogglesOff(bool notify = true);
  const std::vector<Toggle*>& toggles() const { return toggles_; }

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void NotifyToggleOn(Toggle* t, bool notify);
  std::vector<Toggle*> toggles_;
};

}  // namespace orv::engine
