// SPDX-License-Identifier: MIT
// What layout reads and what it drives.
//
// An ILayoutElement tells its minimum, preferred and flexible size (a text's
// preferred size is its laid-out size); an ILayoutController sets sizes: a
// self controller its own rect (a content size fitter), a layout group the
// rects of its children. The rebuild queue lays out in two sweeps per axis,
// horizontal first: every element below a layout root works out its sizes
// from its children up (CalculateLayoutInput*), then the controllers set
// sizes from the root down (SetLayout*), so a group sees its children's
// preferred sizes and a child sees the size its group gave it.
#pragma once

#include "engine/ui/RectTransform.h"

namespace orv::engine {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() = 0;
  virtual void CalculateLayoutInputVertical() = 0;
  // [Unit: local units] -1: not given.
  virtual float minWidth() const { return -1; }
  virtual float preferredWidth() const = 0;
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return -1; }
  virtual float preferredHeight() const = 0;
  virtual float flexibleHeight() const { return -1; }
  // Among several elements on one object, the highest priority that gives a
  // value wins.
  virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

// Controls its own rect; runs before the groups of the same object.
class ILayoutSelfController : public ILayoutController {};
// Controls its children's rects; a layout root is the topmost of a chain of groups.
class ILayoutGroup : public ILayoutController {};

class LayoutUtility {
 public:
  // [Unit: local units] The element values of the object (0 when no
  // element gives one); preferred is at least min.
  static float GetMinSize(RectTransform* rect, RectTransform::Axis axis);
  static float GetPreferredSize(RectTransform* rect, RectTransform::Axis axis);
  static float GetFlexibleSize(RectTransform* rect, RectTransform::Axis axis);
};

class LayoutRebuilder {
 public:
  // Queues the layout root that `rect` belongs to: the topmost object of the
  // chain of layout groups above it, or `rect` itself when it has a
  // controller; nothing when no controller is concerned.
  static void MarkLayoutForRebuild(RectTransform* rect);
  // Lays out the tree below `root` now (both axes).
  static void ForceRebuildLayoutImmediate(RectTransform* root);
};

}  // namespace orv::engine
