// SPDX-License-Identifier: MIT
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/LayoutElement.h"

namespace orv::engine {

// Collects the children a group arranges and supplies the arithmetic for placing them along either
// axis. CalculateLayoutInputHorizontal rebuilds the child list, so it must run before the list is
// used; it leaves the size totals alone, which come from SetLayoutInputForAxis. The setters queue
// a rebuild only when the value really changes.
RectTransform* LayoutGroup::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void LayoutGroup::setPadding(glm::vec4 p) {
  if (p == padding_) return;
  padding_ = p;
  SetDirty();
}

void LayoutGroup::setChildAlignment(TextAnchor a) {
  if (a == childAlignment_) return;
  childAlignment_ = a;
  SetDirty();
}

void LayoutGroup::SetDirty() {
  if (gameObject()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::OnEnable() { SetDirty(); }
void LayoutGroup::OnDisable() {
  // The parent chain may lay this rect out differently now.
  if (auto* p = rectTransform() ? dynamic_cast<RectTransform*>(rectTransform()->parent()) : nullptr)
    LayoutRebuilder::MarkLayoutForRebuild(p);
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
  // Cleared before the early return, so an object without a RectTransform ends up with an empty
  // list, not with old pointers.
  rectChildren_.clear();
  RectTransform* rt = rectTransform();
  if (!rt) return;
  for (Transform* t : rt->children()) {
    auto* child = dynamic_cast<RectTransform*>(t);
    if (!child || !child->gameObject()->activeInHierarchy()) continue;
    auto* le = child->gameObject()->GetComponent<LayoutElement>();
    // ignoreLayout counts only while its LayoutElement is active and enabled; a disabled one
    // leaves the child in the layout.
    if (le && le->isActiveAndEnabled() && le->ignoreLayout) continue;
    rectChildren_.push_back(child);
  }
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
  const int a = static_cast<int>(childAlignment_);
  // The enum value is read as row * 3 + column: 5 gives column 2 (1.0, right) and row 1 (0.5,
  // middle).
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float required = requiredSpaceWithoutPadding + PaddingOn(axis);
  const float available = rectTransform()->rect().size()[axis];
  // Width 200, padding 10 on both sides, content 100: 80 is left over, and centring starts at 10 +
  // 40 = 50. Content that is too large makes the surplus negative, so centred content spills over
  // both edges.
  return PaddingStart(axis) + (available - required) * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  if (!child) return;
  if (size < 0) size = child->sizeDelta()[axis];
  // Both axes are read and written back together, so the axis not being placed keeps its values.
  glm::vec2 amin = child->anchorMin(), amax = child->anchorMax();
  glm::vec2 sd = child->sizeDelta(), ap = child->anchoredPosition();
  const glm::vec2 pivot = child->pivot();
  if (axis == 0) {
    amin.x = amax.x = 0.0f;
    sd.x = size;
    ap.x = pos + size * pivot.x;
  } else {
    amin.y = amax.y = 1.0f;
    sd.y = size;
    // The anchor is at the top and y points up, hence the minus: pos 10, size 40 and pivot 0.5
    // give -30, the pivot's distance below the edge.
    ap.y = -(pos + size * (1.0f - pivot.y));
  }
  child->setAnchors(amin, amax);
  child->setSizeDelta(sd);
  child->setAnchoredPosition(ap);
}

ORV_TYPE(LayoutGroup, Component) {
  type.Field("padding", &LayoutGroup::padding, &LayoutGroup::setPadding)
      .Doc("Space kept inside the edges: left, right, top, bottom.")
      .Field("childAlignment", &LayoutGroup::childAlignment, &LayoutGroup::setChildAlignment)
      .Doc("Where the children sit when they need less room than there is.");
}

}  // namespace orv::engine
