// SPDX-License-Identifier: MIT
// What the horizontal and vertical layout groups share: children in a row
// (or column) with `spacing` between them. Along the row each child gets
// its preferred size, shrunk towards its minimum when the room is short and
// grown by its flexible share when there is room to spare; across the row
// it gets the room there is, up to its preferred size (all of it when it is
// flexible). childControlWidth/Height: the group sets the children's sizes
// on that axis (otherwise it only places them at their own size);
// childForceExpandWidth/Height: every child counts as flexible there.
#pragma once

#include "engine/ui/LayoutGroup.h"

namespace orv::engine {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  ORV_COMPONENT(HorizontalOrVerticalLayoutGroup)

 public:
  float spacing() const { return spacing_; }
  void setSpacing(float v);
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;

 protected:
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                     float& flexible) const;
  float spacing_ = 0.0f;
};

}  // namespace orv::engine
