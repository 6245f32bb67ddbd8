// SPDX-License-Identifier: MIT
// Position, rotation and scale of a GameObject, and its place in the object
// hierarchy. Every GameObject has exactly one (its first component).
//
// World values (the local-to-world matrix, world rotation, lossy scale) are
// cached behind a dirty bit. A change of local values or of the parent marks
// the transform and its descendants dirty, stopping at one that is already
// dirty (a dirty transform's descendants are all dirty); the next world read
// recomputes from the nearest clean ancestor down. A read when nothing moved
// is a flag test and a copy.
//
// hasChanged: set whenever the transform's world values may have changed
// (its own change or an ancestor's); never cleared by the engine. Renderers,
// layout and ray casts clear it when they have taken the new values in.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace orv::engine {

class Transform : public Component {
  ORV_COMPONENT(Transform)

 public:
  Transform() = default;
  Transform(const Transform& other);  // local values only; no parent, no children

  Transform* parent() const { return parent_; }
  // Re-parents this transform (nullptr: to the root). With worldPositionStays
  // the world position, rotation and scale are kept, otherwise the local ones.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // nullptr when out of range.
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // A child by name, or a descendant by a "a/b/c" path; nullptr when absent.
  Transform* Find(std::string_view path) const;
  Transform* root();
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* other) const;
  // Grows whenever any transform of the process changes parent or sibling
  // order, so a tree walker (the UI canvas) can tell when to walk again.
  static uint64_t hierarchySerial();

  const glm::vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    MarkChanged();
  }
  const glm::quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const glm::quat& q) {
    localRotation_ = q;
    MarkChanged();
  }
  const glm::vec3& localScale() const { return localScale_; }
  void setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    MarkChanged();
  }
  glm::vec3 localEulerAngles() const;  // [Unit: degrees]
  void setLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 position() const {
    Refresh();
    return glm::vec3(localToWorld_[3]);
  }
  void setPosition(const glm::vec3& p);
  glm::quat rotation() const {
    Refresh();
    return worldRotation_;
  }
  void setRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const;  // [Unit: degrees]
  void setEulerAngles(const glm::vec3& degrees);
  glm::vec3 lossyScale() const {
    Refresh();
    return lossyScale_;
  }

  glm::mat4 localToWorldMatrix() const {
    Refresh();
    return localToWorld_;
  }
  glm::mat4 worldToLocalMatrix() const;

  // See the top of this file. Clearing it takes the current world values in
  // (so that a later change marks it again).
  bool hasChanged() const { return hasChanged_; }
  void setHasChanged(bool value);
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  void Translate(const glm::vec3& delta) { setPosition(position() + delta); }

 private:
  friend class GameObject;
  friend class Engine;
  void DetachFromParent();
  // Marks this transform and its descendants dirty and changed.
  void MarkChanged();
  void Refresh() const {
    if (dirty_) Recompute();
  }
  void Recompute() const;

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  // World values, valid while !dirty_ (the inverse while !inverseDirty_).
  mutable glm::mat4 localToWorld_{1.0f};
  mutable glm::mat4 worldToLocal_{1.0f};
  mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable glm::vec3 lossyScale_{1.0f};
  mutable bool dirty_ = true;
  mutable bool inverseDirty_ = true;
  bool hasChanged_ = true;
};

}  // namespace orv::engine
