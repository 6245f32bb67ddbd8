// SPDX-License-Identifier: MIT
// The transform of a UI object: a rectangle placed relative to its parent's
// rectangle by anchors, a pivot, an anchored position and a size delta.
//
//   size            = parentSize * (anchorMax - anchorMin) + sizeDelta
//   anchor point    = parentRect.min + parentSize * lerp(anchorMin, anchorMax, pivot)
//   localPosition.xy = anchor point + anchoredPosition      (z is left alone)
//
// Units are the parent's local units; below a screen-space canvas those are
// reference pixels (the canvas scales them to device pixels). Anchors and the
// pivot are fractions (0..1 inside the parent, values outside are allowed).
// The anchored position is the stored value and the local position follows
// it: the setters re-derive this rect and the rects below; after a change of
// parent the canvas re-derives them in the frame's pre-render phase (or
// before a ray cast). Put rect transforms under a parent
// with SetParent(parent, false), as the world values of a UI object are not
// meant to be kept across a re-parenting.
//
// Adding a RectTransform to an object replaces its plain Transform
// (GameObject::Attach); RectTransform::Create makes a new UI object.
#pragma once

#include <array>
#include <string>

#include "engine/core/Transform.h"
#include "engine/ui/Rect.h"

namespace orv::engine {

class GameObject;

class RectTransform : public Transform {
  ORV_COMPONENT(RectTransform)

 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  RectTransform() = default;
  RectTransform(const RectTransform& other);  // rect values; no parent, no children
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  // A new active UI object with a RectTransform, put below `parent` (local
  // values kept); nullptr parent makes a root object.
  static RectTransform* Create(std::string name, Transform* parent = nullptr);

  glm::vec2 anchorMin() const { return anchorMin_; }
  void setAnchorMin(glm::vec2 v);
  glm::vec2 anchorMax() const { return anchorMax_; }
  void setAnchorMax(glm::vec2 v);
  void setAnchors(glm::vec2 min, glm::vec2 max);
  glm::vec2 pivot() const { return pivot_; }
  void setPivot(glm::vec2 v);
  glm::vec2 anchoredPosition() const { return anchoredPosition_; }
  void setAnchoredPosition(glm::vec2 v);
  glm::vec2 sizeDelta() const { return sizeDelta_; }
  void setSizeDelta(glm::vec2 v);
  // Offsets of the lower-left and upper-right corners from their anchors.
  glm::vec2 offsetMin() const;
  void setOffsetMin(glm::vec2 v);
  glm::vec2 offsetMax() const;
  void setOffsetMax(glm::vec2 v);
  // Sets the size along one axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors (0,0)-(1,1), zero offsets: the rect fills its parent.
  void StretchToParent();

  // The rectangle in local space, relative to the pivot.
  Rect rect() const;
  // The four corners in world space (screen pixels, y up, below an overlay
  // canvas): bottom-left, top-left, top-right, bottom-right.
  std::array<glm::vec3, 4> GetWorldCorners();
  // The axis-aligned bounds of the world corners.
  Rect GetWorldRect();
  // True when a world point (screen pixels, y up) lies inside the rect,
  // rotation and scale included.
  bool ContainsWorldPoint(glm::vec2 point);

  // Derives the local position from the anchored position, for this rect
  // and (recursive) every rect below it. A rect whose size or pivot comes
  // out changed tells its graphics (their meshes are built in the rect) and
  // the layout it belongs to.
  void SyncLocalPositions();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void NotifyDimensionsChanged();
  void SyncSelf();
  void SyncChain();  // ancestors first, so world queries see current positions
  Rect ParentRect() const;

  glm::vec2 anchorMin_{0.5f, 0.5f};
  glm::vec2 anchorMax_{0.5f, 0.5f};
  glm::vec2 pivot_{0.5f, 0.5f};
  glm::vec2 anchoredPosition_{0.0f, 0.0f};
  glm::vec2 sizeDelta_{100.0f, 100.0f};
  Rect lastRect_{0, 0, -1, -1};  // the rect as of the last sync
};

}  // namespace orv::engine
