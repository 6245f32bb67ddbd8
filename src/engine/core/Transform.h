// SPDX-License-Identifier: MIT
// Position, rotation and scale of a GameObject, and its place in the object
// hierarchy. Every GameObject has exactly one (its first component).
// World values are derived from the parent chain on each read.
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
  void setLocalPosition(const glm::vec3& p) { localPosition_ = p; }
  const glm::quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const glm::quat& q) { localRotation_ = q; }
  const glm::vec3& localScale() const { return localScale_; }
  void setLocalScale(const glm::vec3& s) { localScale_ = s; }
  glm::vec3 localEulerAngles() const;  // [Unit: degrees]
  void setLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 position() const;
  void setPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void setRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const;  // [Unit: degrees]
  void setEulerAngles(const glm::vec3& degrees);
  glm::vec3 lossyScale() const;

  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  void Translate(const glm::vec3& delta) { setPosition(position() + delta); }

 private:
  friend class GameObject;
  friend class Engine;
  void DetachFromParent();

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
};

}  // namespace orv::engine
