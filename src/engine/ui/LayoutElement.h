// SPDX-License-Identifier: MIT
// Overrides the layout sizes of its object (values < 0: not given, the
// object's other elements decide), or takes it out of its group's layout
// (ignoreLayout). Wins over the other elements of the object (priority 1).
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Layout.h"

namespace orv::engine {

class LayoutElement : public Component, public ILayoutElement {
  ORV_COMPONENT(LayoutElement)

 public:
  LayoutElement() = default;
  LayoutElement(const LayoutElement& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  bool ignoreLayout = false;
  float minWidthValue = -1, minHeightValue = -1;
  float preferredWidthValue = -1, preferredHeightValue = -1;
  float flexibleWidthValue = -1, flexibleHeightValue = -1;

  // Queues the layout this element belongs to (after changing a value).
  void SetDirty();

  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override { return minWidthValue; }
  float preferredWidth() const override { return preferredWidthValue; }
  float flexibleWidth() const override { return flexibleWidthValue; }
  float minHeight() const override { return minHeightValue; }
  float preferredHeight() const override { return preferredHeightValue; }
  float flexibleHeight() const override { return flexibleHeightValue; }
  int layoutPriority() const override { return 1; }

  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
};

}  // namespace orv::engine
