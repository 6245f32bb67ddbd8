// SPDX-License-Identifier: MIT
// Transform as scripts see it: world values and the hierarchy; the local values are registry
// fields (Transform.cpp).
#include "engine/core/Transform.h"
#include "luabind/Class.h"
#include "luabind/engine/EngineBinders.h"

namespace orv::lua {

using namespace orv::engine;

// Gives scripts the world-space values, hierarchy walks and point conversions of Transform. An
// entry is bound by member pointer where the C++ signature can be used as it stands, and by a
// lambda where the script form differs; the unary plus turns the lambda into a plain function
// pointer. Scripts can change the parent by assigning the parent property or by calling SetParent,
// and both ways end in Transform::SetParent. The lambdas for them pass only the new parent and
// leave worldPositionStays at its default.
ORV_ENGINE_BINDING(Transform) {
  // SetParent is registered twice under one name, with one parameter and with two, because a
  // pointer to a member function does not carry C++ default arguments; the lambda supplies the
  // short form. The second entry has an empty Doc text and adds only its parameter names.
  // lossyScale, childCount and root are given no setter.
  Class<Transform>("Transform")
      .Doc("Position, rotation and scale of a scene object, and its place among parent and children.")
      .Base<Component>()
      .Property("position", &Transform::position, &Transform::setPosition)
      .Doc("Position in the world.")
      .Property("rotation", &Transform::rotation, &Transform::setRotation)
      .Doc("Rotation in the world.")
      .Property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles)
      .Doc("World rotation as angles in degrees.")
      .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
      .Doc("Local rotation as angles in degrees.")
      .Property("lossyScale", &Transform::lossyScale)
      .Doc("Approximate scale in the world.")
      .Property("parent", &Transform::parent, +[](Transform& t, Transform* p) { t.SetParent(p); })
      .Doc("The parent transform, or nil.")
      .Property("childCount", &Transform::childCount)
      .Doc("The number of children.")
      .Property("root", +[](Transform& t) -> Transform* { return t.root(); })
      .Doc("The topmost transform above this one.")
      .Method("SetParent", +[](Transform& t, Transform* p) { t.SetParent(p); })
      .Doc("Moves the transform under parent (keeping its world position unless worldPositionStays is false).", {"parent"})
      .Method("SetParent", &Transform::SetParent)
      .Doc("", {"parent", "worldPositionStays"})
      .Method("GetChild", &Transform::GetChild)
      .Doc("The child at index, or nil.", {"index"})
      .Method("Find", +[](Transform& t, std::string path) -> Transform* { return t.Find(path); })
      .Doc("The descendant at a \"/\" separated path of names, or nil.", {"path"})
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Doc("The place among the parent's children.")
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Doc("Moves the transform to a place among its siblings.", {"index"})
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Doc("Moves the transform to the first place among its siblings.")
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Doc("Moves the transform to the last place among its siblings.")
      .Method("IsChildOf", &Transform::IsChildOf)
      .Doc("Whether the transform is parent or lies below it.", {"parent"})
      .Method("Translate", &Transform::Translate)
      .Doc("Moves the transform by a vector.", {"translation"})
      .Method("TransformPoint", &Transform::TransformPoint)
      .Doc("A local point in world coordinates.", {"position"})
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
      .Doc("A world point in local coordinates.", {"position"});

}

}  // namespace orv::lua
