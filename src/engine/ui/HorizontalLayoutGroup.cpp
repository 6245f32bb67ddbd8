// SPDX-License-Identifier: MIT
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/core/TypeRegistry.h"

namespace orv::engine {

// Binds the shared row-or-column code to a row by passing isVertical as false for both axes; the
// base class's horizontal pass runs first, before CalcAlongAxis reads the children.
void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

ORV_TYPE(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup) {}

}  // namespace orv::engine
