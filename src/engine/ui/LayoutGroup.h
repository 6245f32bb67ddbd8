// SPDX-License-Identifier: MIT
// Base of the layout groups: a component that sizes and places the rects of
// its active children (those without a LayoutElement that ignores layout),
// inside its own rect less the padding, aligned by childAlignment. It is
// also a layout element: its minimum, preferred and flexible sizes are what
// its children need, so a ContentSizeFitter on the same object, or a group
// above, can size it.
//
// Children are placed from the parent's top-left edge: a placed child's
// anchors go to that corner on the axes the group drives.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextGenerator.h"

namespace orv::engine {

class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup {
  ORV_COMPONENT(LayoutGroup)

 public:
  LayoutGroup() = default;
  LayoutGroup(const LayoutGroup& other) = default;

  // [Unit: local units] x left, y right, z top, w bottom.
  glm::vec4 padding() const { return padding_; }
  void setPadding(glm::vec4 p);
  TextAnchor childAlignment() const { return childAlignment_; }
  void setChildAlignment(TextAnchor a);

  RectTransform* rectTransform() const;
  // Queues this group's layout (after a child was added, moved or resized).
  void SetDirty();

  // The children laid out, as of the last CalculateLayoutInputHorizontal.
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

  void CalculateLayoutInputHorizontal() override;
  float minWidth() const override { return total_[0].x; }
  float preferredWidth() const override { return total_[0].y; }
  float flexibleWidth() const override { return total_[0].z; }
  float minHeight() const override { return total_[1].x; }
  float preferredHeight() const override { return total_[1].y; }
  float flexibleHeight() const override { return total_[1].z; }

  void OnEnable() override;
  void OnDisable() override;

  // Places `child` along one axis at `pos` from the parent's left (axis 0)
  // or top (axis 1) edge, with `size`; size < 0 keeps the child's size.
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size = -1);

 protected:
  void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) { total_[axis] = {min, preferred, flexible}; }
  float TotalMin(int axis) const { return total_[axis].x; }
  float TotalPreferred(int axis) const { return total_[axis].y; }
  float TotalFlexible(int axis) const { return total_[axis].z; }
  float PaddingOn(int axis) const { return axis == 0 ? padding_.x + padding_.y : padding_.z + padding_.w; }
  float PaddingStart(int axis) const { return axis == 0 ? padding_.x : padding_.z; }
  // 0, 0.5 or 1: where surplus space goes on the axis.
  float AlignmentOnAxis(int axis) const;
  // Offset from the start edge for content needing `requiredSpaceWithoutPadding`.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;

  glm::vec4 padding_{0.0f};
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;

 private:
  std::vector<RectTransform*> rectChildren_;
  glm::vec3 total_[2] = {glm::vec3(0.0f), glm::vec3(0.0f)};  // min, preferred, flexible
};

}  // namespace orv::engine
