// SPDX-License-Identifier: MIT
// Lays its children out in a row, left to right (see HorizontalOrVerticalLayoutGroup.h).
#pragma once

#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace orv::engine {

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ORV_COMPONENT(HorizontalLayoutGroup)

 public:
  HorizontalLayoutGroup() = default;
  HorizontalLayoutGroup(const HorizontalLayoutGroup& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

}  // namespace orv::engine
