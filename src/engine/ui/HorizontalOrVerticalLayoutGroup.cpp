// SPDX-License-Identifier: MIT
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"

namespace orv::engine {

// Measures a row or column of children and then places them. CalcAlongAxis combines the children's
// minimum, preferred and flexible sizes into totals for one axis, and SetChildrenAlongAxis reads
// those totals back to divide the real size, so measuring must come before placing on the same
// axis. Both take each child's sizes from GetChildSizes with the same control and expand flags,
// which keeps the totals in step with the sizes handed out.
void HorizontalOrVerticalLayoutGroup::setSpacing(float v) {
  if (v == spacing_) return;
  spacing_ = v;
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
  const auto a = axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical;
  if (!controlSize) {
    // A child the group doesn't size has its current size as both minimum and preferred, so it
    // can't be shrunk.
    min = preferred = child->sizeDelta()[axis];
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, a);
    preferred = LayoutUtility::GetPreferredSize(child, a);
    flexible = LayoutUtility::GetFlexibleSize(child, a);
  }
  // Forced expansion only raises the weight: 0 becomes 1, but a child already at 3 keeps its
  // larger share.
  if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  const float pad = PaddingOn(axis);
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
  // True when the axis runs across the line of children: axis 1 for a row, axis 0 for a column.
  const bool alongOther = isVertical != (axis == 1);
  const auto& children = rectChildren();
  for (RectTransform* child : children) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, control, expand, min, preferred, flexible);
    // Across, the largest child decides; along, sizes and gaps add up. Children of 30 and 50 with
    // padding 10 and spacing 5 give 60 across and 90 along.
    if (alongOther) {
      totalMin = std::max(min + pad, totalMin);
      totalPreferred = std::max(preferred + pad, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing_;
      totalPreferred += preferred + spacing_;
      totalFlexible += flexible;
    }
  }
  if (!alongOther && !children.empty()) {
    totalMin -= spacing_;
    totalPreferred -= spacing_;
  }
  SetLayoutInputForAxis(totalMin, std::max(totalMin, totalPreferred), totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const float size = rectTransform()->rect().size()[axis];
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float align = AlignmentOnAxis(axis);
  const bool alongOther = isVertical != (axis == 1);
  const auto& children = rectChildren();
  if (alongOther) {
    const float inner = size - PaddingOn(axis);
    for (RectTransform* child : children) {
      float min, preferred, flexible;
      GetChildSizes(child, axis, control, expand, min, preferred, flexible);
      // With 200 inside, a child with minimum 20 and preferred 80 gets 80, or 200 if flexible. The
      // inner max keeps the upper bound from falling below the lower one, which std::clamp
      // requires.
      const float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
      const float start = GetStartOffset(axis, required);
      if (control)
        SetChildAlongAxis(child, axis, start, required);
      else
        SetChildAlongAxis(child, axis, start + (required - child->sizeDelta()[axis]) * align);
    }
    return;
  }
  float pos = PaddingStart(axis);
  float flexMultiplier = 0;
  const float surplus = size - TotalPreferred(axis);
  // Spare room either shifts the whole block by the alignment or is shared by weight: 60 spare
  // over a flexible total of 3 gives 20 per unit.
  if (surplus > 0) {
    if (TotalFlexible(axis) == 0)
      pos = GetStartOffset(axis, TotalPreferred(axis) - PaddingOn(axis));
    else
      flexMultiplier = surplus / TotalFlexible(axis);
  }
  float minMaxLerp = 0;
  // Minimum 100, preferred 200 and size 150 give 0.5, so each child lands halfway between its own
  // two sizes. Equal totals are skipped to avoid dividing by zero.
  if (TotalMin(axis) != TotalPreferred(axis))
    minMaxLerp = std::clamp((size - TotalMin(axis)) / (TotalPreferred(axis) - TotalMin(axis)), 0.0f, 1.0f);
  for (RectTransform* child : children) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, control, expand, min, preferred, flexible);
    const float childSize = min + (preferred - min) * minMaxLerp + flexible * flexMultiplier;
    if (control)
      SetChildAlongAxis(child, axis, pos, childSize);
    else
      SetChildAlongAxis(child, axis, pos + (childSize - child->sizeDelta()[axis]) * align);
    pos += childSize + spacing_;
  }
}

ORV_TYPE(HorizontalOrVerticalLayoutGroup, LayoutGroup) {
  type.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing, &HorizontalOrVerticalLayoutGroup::setSpacing)
      .Doc("Space between neighbouring children.")
      .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
      .Doc("The group sets its children's widths.")
      .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
      .Doc("The group sets its children's heights.")
      .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
      .Doc("Children share spare width as if flexible.")
      .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
      .Doc("Children share spare height as if flexible.");
}

}  // namespace orv::engine
