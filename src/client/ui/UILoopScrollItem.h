// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/LoopVerticalScrollRect.h"

namespace orv {

// On each cell of the list: passes the cell's new index on to the
// UILoopScrollRect above it.
class UILoopScrollItem : public engine::Component, public engine::ILoopScrollCell {
  ORV_COMPONENT(UILoopScrollItem)

 public:
  UILoopScrollItem() = default;
  UILoopScrollItem(const UILoopScrollItem& other) : engine::Component(other) {}
  std::shared_ptr<engine::Component> Clone() const override { return CloneAs(*this); }

  engine::RectTransform* rectTransform() const;
  void ScrollCellIndex(int idx) override;
};

}  // namespace orv
