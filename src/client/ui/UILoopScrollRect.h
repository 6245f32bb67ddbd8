// SPDX-License-Identifier: MIT
// Script glue for the recycling loop list (engine LoopVerticalScrollRect on
// the same object): the scripts fill cells as they are bound (through
// UILoopScrollItem on each cell), hear when the list reaches its top or its
// bottom, and reset or refresh it; resets asked for while the list is being
// scrolled wait until they cannot make the content jump.
//
// The list's position p runs from 0 at its start to 1 at its end. The start
// test is p < Deviation, the end test |p + Deviation| >= 1; "topping" is the
// start test and "bottom" the end test, swapped for a reversed list.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/LoopVerticalScrollRect.h"

namespace orv {

class UILoopScrollRect : public engine::Component {
  ORV_COMPONENT(UILoopScrollRect)

 public:
  static constexpr float Deviation = 0.01f;
  using ItemChange = std::function<void(int index, engine::RectTransform* item)>;
  using Notify = std::function<void()>;

  UILoopScrollRect() = default;
  UILoopScrollRect(const UILoopScrollRect& other) : engine::Component(other) {}
  std::shared_ptr<engine::Component> Clone() const override { return CloneAs(*this); }

  void Initialize(bool reverseDirection, ItemChange onItemChange, Notify onTopping, Notify onBottom);
  void Reset(int totalCount, bool force);
  void Refresh();

  ItemChange onItemChange;
  Notify onTopping;
  Notify onBottom;
  bool reset = false;
  bool force = false;
  bool refresh = false;
  bool waitRefresh = false;

  engine::LoopVerticalScrollRect* list() const;
  bool ToppingTest() const;
  bool BottomTest() const;

  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void OnValueChanged();
  bool StartTest() const;
  bool EndTest() const;
  bool reverse_ = false;
  int listener_ = 0;
  engine::Handle<engine::LoopVerticalScrollRect> listened_;
};

}  // namespace orv
