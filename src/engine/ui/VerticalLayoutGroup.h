// SPDX-License-Identifier: MIT
// Lays its children out in a column, top to bottom (see HorizontalOrVerticalLayoutGroup.h).
#pragma once

#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace orv::engine {

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ORV_COMPONENT(VerticalLayoutGroup)

 public:
  VerticalLayoutGroup() = default;
  VerticalLayoutGroup(const VerticalLayoutGroup& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

}  // namespace orv::engine
