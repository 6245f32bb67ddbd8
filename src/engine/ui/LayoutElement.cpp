// SPDX-License-Identifier: MIT
#include "engine/ui/LayoutElement.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace orv::engine {

// Puts a changed or toggled element's rect in the layout queue, then its parent's rect, and does
// nothing on an object without a RectTransform. The size fields are plain members, so assigning
// one queues nothing until SetDirty is called; OnEnable and OnDisable call it themselves.
void LayoutElement::SetDirty() {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt) return;
  LayoutRebuilder::MarkLayoutForRebuild(rt);
  // A group on the parent reads this element's sizes, so it has to run again too. The cast gives
  // null at a root or under a plain Transform.
  if (auto* p = dynamic_cast<RectTransform*>(rt->parent())) LayoutRebuilder::MarkLayoutForRebuild(p);
}

ORV_TYPE(LayoutElement, Component) {
  type.Field("ignoreLayout", &LayoutElement::ignoreLayout)
      .Doc("The group above leaves this object where it is.")
      .Field("minWidth", &LayoutElement::minWidthValue)
      .Doc("Smallest width (-1: not given).")
      .Field("minHeight", &LayoutElement::minHeightValue)
      .Doc("Smallest height (-1: not given).")
      .Field("preferredWidth", &LayoutElement::preferredWidthValue)
      .Doc("Width wanted (-1: not given).")
      .Field("preferredHeight", &LayoutElement::preferredHeightValue)
      .Doc("Height wanted (-1: not given).")
      .Field("flexibleWidth", &LayoutElement::flexibleWidthValue)
      .Doc("Share of spare width (-1: not given).")
      .Field("flexibleHeight", &LayoutElement::flexibleHeightValue)
      .Doc("Share of spare height (-1: not given).");
}

}  // namespace orv::engine
