// SPDX-License-Identifier: MIT
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace orv::engine {

// Resizes the object's own rect to its minimum or preferred size, separately for each axis. The
// setters and OnEnable only mark the rect for layout; the resizing happens in Fit, reached through
// SetLayoutHorizontal with axis 0 and SetLayoutVertical with axis 1. Setting the mode already in
// force marks nothing.
void ContentSizeFitter::setHorizontalFit(FitMode m) {
  if (m == horizontal_) return;
  horizontal_ = m;
  SetDirty();
}

void ContentSizeFitter::setVerticalFit(FitMode m) {
  if (m == vertical_) return;
  vertical_ = m;
  SetDirty();
}

void ContentSizeFitter::SetDirty() {
  // On an object without a RectTransform the cast gives null and nothing is marked.
  if (auto* rt = dynamic_cast<RectTransform*>(transform())) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void ContentSizeFitter::Fit(int axis) {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  const FitMode m = axis == 0 ? horizontal_ : vertical_;
  if (!rt || m == FitMode::Unconstrained) return;
  const auto a = axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical;
  // Unconstrained has already returned, so whatever is not MinSize here is PreferredSize.
  const float size = m == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, a) : LayoutUtility::GetPreferredSize(rt, a);
  rt->SetSizeWithCurrentAnchors(a, size);
}

ORV_TYPE(ContentSizeFitter, Component) {
  type.Enum<FitMode>("FitMode", {{"Unconstrained", FitMode::Unconstrained},
                                 {"MinSize", FitMode::MinSize},
                                 {"PreferredSize", FitMode::PreferredSize}})
      .Field("horizontalFit", &ContentSizeFitter::horizontalFit, &ContentSizeFitter::setHorizontalFit)
      .Doc("How the width follows the content: Unconstrained, MinSize or PreferredSize.")
      .Field("verticalFit", &ContentSizeFitter::verticalFit, &ContentSizeFitter::setVerticalFit)
      .Doc("How the height follows the content.");
}

}  // namespace orv::engine
