// SPDX-License-Identifier: MIT
#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/core/TypeRegistry.h"

namespace orv::engine {

// Forwards each layout pass to the shared base code with its axis, 0 for horizontal and 1 for
// vertical, and true for a column; LayoutGroup's own horizontal step must run first.
void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

ORV_TYPE(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup) {}

}  // namespace orv::engine
