// SPDX-License-Identifier: MIT
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/core/TypeRegistry.h"

namespace orv::engine {

// Derives local positions from the anchors, pivot, anchored position and size delta, and answers
// world-space queries from them. A setter stores its value and then syncs this rect before the
// rects below, because a child's anchors are measured in its parent's rect. Each sync compares the
// rect with lastRect_ and, if it differs, tells the graphics and the layout rebuilder. World
// queries first sync the chain of ancestors, so the matrices they use are current.
RectTransform::RectTransform(const RectTransform& other)
    : Transform(other),
      anchorMin_(other.anchorMin_),
      anchorMax_(other.anchorMax_),
      pivot_(other.pivot_),
      anchoredPosition_(other.anchoredPosition_),
      sizeDelta_(other.sizeDelta_) {}

RectTransform* RectTransform::Create(std::string name, Transform* parent) {
  GameObject* go = GameObject::Create(std::move(name));
  auto* rt = go->AddComponent<RectTransform>();
  if (parent) rt->SetParent(parent, false);
  // Runs after the parenting, since the anchor point depends on the parent's rect.
  rt->SyncLocalPositions();
  return rt;
}

void RectTransform::setAnchorMin(glm::vec2 v) {
  anchorMin_ = v;
  SyncLocalPositions();
}
void RectTransform::setAnchorMax(glm::vec2 v) {
  anchorMax_ = v;
  SyncLocalPositions();
}
void RectTransform::setAnchors(glm::vec2 min, glm::vec2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
  SyncLocalPositions();
}
void RectTransform::setPivot(glm::vec2 v) {
  pivot_ = v;
  SyncLocalPositions();
}
void RectTransform::setAnchoredPosition(glm::vec2 v) {
  anchoredPosition_ = v;
  // Moving changes neither size nor pivot, and the rects below are placed within rect(), so their
  // local positions stay valid without a sync.
  SyncSelf();
}
void RectTransform::setSizeDelta(glm::vec2 v) {
  sizeDelta_ = v;
  SyncLocalPositions();
}

// The corner offsets follow from the pivot: the lower-left corner sits
// pivot * size to the left of and below the pivot point.
glm::vec2 RectTransform::offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
glm::vec2 RectTransform::offsetMax() const { return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }

void RectTransform::setOffsetMin(glm::vec2 v) {
  // Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5, position
  // 0 and size 100, changing the offset from -50 to -30 gives size 80 and position 10, so the
  // other corner stays at 50.
  const glm::vec2 offset = v - offsetMin();
  sizeDelta_ -= offset;
  anchoredPosition_ += offset * (glm::vec2(1.0f) - pivot_);
  SyncLocalPositions();
}

void RectTransform::setOffsetMax(glm::vec2 v) {
  // The mirror of setOffsetMin: the pivot point follows by pivot times the change, which keeps the
  // lower-left corner where it was.
  const glm::vec2 offset = v - offsetMax();
  sizeDelta_ += offset;
  anchoredPosition_ += offset * pivot_;
  SyncLocalPositions();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  const Rect pr = ParentRect();
  const float parentSize = i == 0 ? pr.width : pr.height;
  // Solves the size formula for sizeDelta. Asking for 300 in a parent 800 wide with anchors at
  // 0.25 and 0.75 stores 300 - 400 = -100. With both anchors equal, the delta is the size itself.
  sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
  SyncLocalPositions();
}

void RectTransform::StretchToParent() {
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  anchoredPosition_ = {0, 0};
  sizeDelta_ = {0, 0};
  SyncLocalPositions();
}

Rect RectTransform::ParentRect() const {
  if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
  return {};  // below a plain transform (or at the root) the anchors span nothing
}

Rect RectTransform::rect() const {
  const Rect pr = ParentRect();
  const glm::vec2 size = pr.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
  // The pivot is the origin of local space: a 200 by 100 rect with pivot (0.5, 0) starts at (-100,
  // 0).
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::SyncSelf() {
  const Rect pr = ParentRect();
  // The pivot also picks the point between the anchors. In a parent spanning -200 to 200, anchors
  // 0 and 1 with pivot 0.25 give -200 + 400 * 0.25 = -100.
  const glm::vec2 anchorPoint = pr.min() + pr.size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
  const glm::vec2 xy = anchorPoint + anchoredPosition_;
  // Only a real move marks the transform (and its subtree) changed.
  if (xy.x != localPosition().x || xy.y != localPosition().y) setLocalPosition({xy.x, xy.y, localPosition().z});
  const Rect now = rect();
  // The rect is relative to the pivot, so a pure move does not get here. lastRect_ is stored
  // before the notification, so a nested sync that finds the same rect does not notify again.
  if (now != lastRect_) {
    lastRect_ = now;
    NotifyDimensionsChanged();
  }
}

void RectTransform::NotifyDimensionsChanged() {
  GameObject* go = gameObject();
  if (!go) return;
  for (const auto& c : go->components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !c->IsDestroyPending()) g->OnRectTransformDimensionsChange();
  LayoutRebuilder::MarkLayoutForRebuild(this);
  // The group this rect sits in sizes its children from their sizes too.
  if (auto* p = dynamic_cast<RectTransform*>(parent()); p && p != this) LayoutRebuilder::MarkLayoutForRebuild(p);
}

void RectTransform::OnEnable() { CanvasUpdateRegistry::NoteTreeChanged(); }
void RectTransform::OnDisable() { CanvasUpdateRegistry::NoteTreeChanged(); }

void RectTransform::SyncLocalPositions() {
  SyncSelf();
  for (Transform* child : children())
    if (auto* rt = dynamic_cast<RectTransform*>(child)) rt->SyncLocalPositions();
}

void RectTransform::SyncChain() {
  // Ancestors first; plain transforms in between have nothing to derive.
  for (Transform* t = parent(); t; t = t->parent())
    if (auto* rt = dynamic_cast<RectTransform*>(t)) {
      // The nearest rect ancestor handles everything above itself, so the outermost rect is synced
      // first and the loop can stop here.
      rt->SyncChain();
      break;
    }
  SyncSelf();
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() {
  SyncChain();
  const Rect r = rect();
  const glm::mat4 m = localToWorldMatrix();
  auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
  return {at(r.xMin(), r.yMin()), at(r.xMin(), r.yMax()), at(r.xMax(), r.yMax()), at(r.xMax(), r.yMin())};
}

Rect RectTransform::GetWorldRect() {
  const auto c = GetWorldCorners();
  // Starting from a real corner keeps the bounds right wherever the rect lies, also when all
  // coordinates are negative.
  glm::vec2 lo(c[0]), hi(c[0]);
  for (const auto& p : c) {
    lo = glm::min(lo, glm::vec2(p));
    hi = glm::max(hi, glm::vec2(p));
  }
  return Rect::MinMax(lo, hi);
}

bool RectTransform::ContainsWorldPoint(glm::vec2 point) {
  SyncChain();
  // Taking the point into local space lets a plain rectangle test cover rotation and scale.
  const glm::vec3 local = glm::vec3(worldToLocalMatrix() * glm::vec4(point, 0.0f, 1.0f));
  return rect().Contains(glm::vec2(local));
}

ORV_TYPE(RectTransform, Transform) {
  type.Field("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
      .Doc("Lower-left anchor, as a fraction of the parent's rectangle.")
      .Field("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
      .Doc("Upper-right anchor, as a fraction of the parent's rectangle.")
      .Field("pivot", &RectTransform::pivot, &RectTransform::setPivot)
      .Doc("The point it is placed and rotated by, as a fraction of its own size.")
      .Field("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta)
      .Doc("Size beyond the span between the anchors, in pixels.")
      .Field("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition)
      .Doc("Position of the pivot relative to the anchors, in pixels.");
}

}  // namespace orv::engine
