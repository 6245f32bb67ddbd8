// SPDX-License-Identifier: MIT
#include "engine/ui/Layout.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasUpdateRegistry.h"

namespace orv::engine {

namespace {

// Interfaces are found by dynamic_cast, so one component can turn up under several of them.
// Disabled or destroy-pending components are left out and so neither report sizes nor drive
// layout. The pointers are not owning.
template <class T>
std::vector<T*> Active(RectTransform* rect) {
  std::vector<T*> out;
  for (const auto& c : rect->gameObject()->components())
    if (!c->IsDestroyPending() && c->isActiveAndEnabled())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

// A negative value is skipped before its priority counts, so a high-priority element that gives
// nothing doesn't hide a lower one. Equal priorities take the larger value: -1 at priority 2, then
// 30 and 50 at priority 0, yields 50.
float Value(RectTransform* rect, const std::function<float(ILayoutElement&)>& get, float fallback) {
  float best = fallback;
  // Starts far below ordinary priorities, so the first given value replaces the fallback.
  int priority = -1 << 30;
  for (ILayoutElement* e : Active<ILayoutElement>(rect)) {
    const float v = get(*e);
    if (v < 0) continue;
    if (e->layoutPriority() > priority) {
      priority = e->layoutPriority();
      best = v;
    } else if (e->layoutPriority() == priority) {
      best = std::max(best, v);
    }
  }
  return best;
}

// Null at the top of the tree or under a parent that isn't a RectTransform, which ends the climb
// in MarkLayoutForRebuild.
RectTransform* ParentRect(RectTransform* r) { return dynamic_cast<RectTransform*>(r->parent()); }

void Calculate(RectTransform* rect, bool horizontal) {
  if (!rect || !rect->gameObject()->activeInHierarchy()) return;
  auto elements = Active<ILayoutElement>(rect);
  // Below an object with neither elements nor a group nothing here is ours:
  // deeper controllers are roots of their own.
  if (elements.empty() && Active<ILayoutGroup>(rect).empty()) return;
  // A child that isn't a RectTransform becomes null here and is dropped by the check at the top.
  for (Transform* child : rect->children()) Calculate(dynamic_cast<RectTransform*>(child), horizontal);
  for (ILayoutElement* e : elements) horizontal ? e->CalculateLayoutInputHorizontal() : e->CalculateLayoutInputVertical();
}

void Control(RectTransform* rect, bool horizontal) {
  if (!rect || !rect->gameObject()->activeInHierarchy()) return;
  auto controllers = Active<ILayoutController>(rect);
  // An object without a controller ends the descent, even if controllers sit deeper.
  if (controllers.empty()) return;
  // Self controllers first: a group lays out its children in its final size.
  std::stable_partition(controllers.begin(), controllers.end(),
                        [](ILayoutController* c) { return dynamic_cast<ILayoutSelfController*>(c) != nullptr; });
  for (ILayoutController* c : controllers) horizontal ? c->SetLayoutHorizontal() : c->SetLayoutVertical();
  for (Transform* child : rect->children()) Control(dynamic_cast<RectTransform*>(child), horizontal);
}

}  // namespace

float LayoutUtility::GetMinSize(RectTransform* rect, RectTransform::Axis axis) {
  if (!rect) return 0;
  return axis == RectTransform::Axis::Horizontal ? Value(rect, [](ILayoutElement& e) { return e.minWidth(); }, 0)
                                                 : Value(rect, [](ILayoutElement& e) { return e.minHeight(); }, 0);
}

float LayoutUtility::GetPreferredSize(RectTransform* rect, RectTransform::Axis axis) {
  if (!rect) return 0;
  const float p = axis == RectTransform::Axis::Horizontal
                      ? Value(rect, [](ILayoutElement& e) { return e.preferredWidth(); }, 0)
                      : Value(rect, [](ILayoutElement& e) { return e.preferredHeight(); }, 0);
  // A minimum of 60 lifts a preferred size of 40 to 60.
  return std::max(p, GetMinSize(rect, axis));
}

float LayoutUtility::GetFlexibleSize(RectTransform* rect, RectTransform::Axis axis) {
  if (!rect) return 0;
  return axis == RectTransform::Axis::Horizontal ? Value(rect, [](ILayoutElement& e) { return e.flexibleWidth(); }, 0)
                                                 : Value(rect, [](ILayoutElement& e) { return e.flexibleHeight(); }, 0);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  if (!rect || !rect->gameObject() || !rect->gameObject()->activeInHierarchy()) return;
  RectTransform* root = rect;
  // Climbs only through an unbroken run of groups. For a text in group B in group A the root is A;
  // with a plain object between A and B it is B.
  for (RectTransform* p = ParentRect(root); p && !Active<ILayoutGroup>(p).empty(); p = ParentRect(p)) root = p;
  // After a climb the root is known to have a group, so only an unmoved rect needs this test.
  if (root == rect && Active<ILayoutController>(rect).empty()) return;
  CanvasUpdateRegistry::RegisterForLayoutRebuild(root);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root) return;
  // The horizontal axis is finished first, so heights that depend on width, such as wrapped text,
  // can be worked out from the final width.
  Calculate(root, true);
  Control(root, true);
  Calculate(root, false);
  Control(root, false);
}

}  // namespace orv::engine
