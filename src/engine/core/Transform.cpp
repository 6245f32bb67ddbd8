// SPDX-License-Identifier: MIT
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace orv::engine {

namespace {
// Raised by each detach, attach and sibling reorder in any hierarchy. Moving from one parent to
// another raises it twice, so compare values for a difference and don't count changes.
uint64_t g_hierarchySerial = 0;
}

uint64_t Transform::hierarchySerial() { return g_hierarchySerial; }

// Only the local pose is taken from the source here; the parent and child links are not copied.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// Walks one name per level and takes the first child that matches, without backtracking: if two
// children are called "a" and only the second has a "b", "a/b" gives null. An empty path gives
// null too, while a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_) {
      if (c->gameObject() && c->gameObject()->name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  // Clamped after the removal, when the list is one shorter. With 4 siblings, index 4 becomes 3,
  // which is the end; SetAsLastSibling relies on this.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
  ++g_hierarchySerial;
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->childCount());
}

bool Transform::IsChildOf(const Transform* other) const {
  // Starts at this transform itself, so it counts as its own child; SetParent needs that to refuse
  // a transform as its own parent.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

// Leaves the local values alone, so the world pose may jump; SetParent reads the world pose
// beforehand to restore it.
void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
  ++g_hierarchySerial;
  MarkChanged();
}

void Transform::MarkChanged() {
  // A dirty transform's descendants are dirty and marked changed already:
  // nothing below it can have been read clean since (a read cleans its
  // ancestors first, never its descendants).
  if (dirty_) return;
  dirty_ = true;
  inverseDirty_ = true;
  hasChanged_ = true;
  for (Transform* child : children_) child->MarkChanged();
}

void Transform::Recompute() const {
  // Translation * rotation * scale, without the general matrix products.
  glm::mat4 local = glm::mat4_cast(localRotation_);
  // Scaling the three rotation columns equals multiplying by a scale matrix on the right, so scale
  // applies before rotation.
  local[0] *= localScale_.x;
  local[1] *= localScale_.y;
  local[2] *= localScale_.z;
  local[3] = glm::vec4(localPosition_, 1.0f);
  if (parent_) {
    // The parent's cached world values are read directly below, so they must be brought up to date
    // first.
    parent_->Refresh();
    localToWorld_ = parent_->localToWorld_ * local;
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    // A per-axis product; it does not account for skew from rotated, unevenly scaled parents.
    lossyScale_ = parent_->lossyScale_ * localScale_;
  } else {
    localToWorld_ = local;
    worldRotation_ = localRotation_;
    lossyScale_ = localScale_;
  }
  dirty_ = false;
  // The inverse is left to worldToLocalMatrix, which computes it only when asked.
  inverseDirty_ = true;
}

void Transform::setHasChanged(bool value) {
  // Keeps "dirty implies changed" true, which MarkChanged relies on.
  if (!value) Refresh();
  // If the flag were cleared on a transform still dirty, later moves would not set it again,
  // because MarkChanged returns early there.
  hasChanged_ = value;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // The world pose has to be read before detaching, while the old parent chain still defines it.
  const glm::vec3 wp = position();
  const glm::quat wr = rotation();
  const glm::vec3 ws = lossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  ++g_hierarchySerial;
  // Needed when there was no old parent, since DetachFromParent then returns without marking
  // anything.
  MarkChanged();
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    // Divides out the new parent's scale: world scale 6 under a parent scale of 2 gives local 3.
    // On an axis where the parent's scale is 0, the world value is used as it is.
    setLocalScale(glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                            ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  if (gameObject()) gameObject()->HierarchyChanged();
}

glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }
void Transform::setLocalEulerAngles(const glm::vec3& d) { setLocalRotation(glm::quat(glm::radians(d))); }

glm::mat4 Transform::worldToLocalMatrix() const {
  Refresh();
  // Tested after Refresh, because a recompute sets this flag; testing earlier could return an
  // outdated inverse.
  if (inverseDirty_) {
    worldToLocal_ = glm::inverse(localToWorld_);
    inverseDirty_ = false;
  }
  return worldToLocal_;
}

void Transform::setPosition(const glm::vec3& p) {
  setLocalPosition(parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1.0f)) : p);
}

void Transform::setRotation(const glm::quat& q) {
  // World rotation is parent * local, so the parent's inverse goes on the left; quaternion
  // products do not commute.
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

glm::vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::setEulerAngles(const glm::vec3& d) { setRotation(glm::quat(glm::radians(d))); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  // The w of 1 makes the translation count, as a point needs and a direction would not.
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}

ORV_TYPE(Transform, Component) {
  // Every object has its transform; a second one cannot be added by name.
  type.NoMaker()
      .Field("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
      .Doc("Position relative to the parent.")
      .Field("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
      .Doc("Rotation relative to the parent.")
      .Field("localScale", &Transform::localScale, &Transform::setLocalScale)
      .Doc("Scale relative to the parent.");
}

}  // namespace orv::engine
