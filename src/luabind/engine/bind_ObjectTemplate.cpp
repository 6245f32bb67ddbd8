// SPDX-License-Identifier: MIT
// An object template as scripts see it ("GameObjectTemplate"):
// template:Instantiate() and template:Instantiate(parentTransform) build the
// tree and return its root.
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "luabind/Class.h"
#include "luabind/engine/AssetBinders.h"

namespace orv::lua {

void BindObjectTemplate() {
  Class<engine::ObjectTemplate>("GameObjectTemplate")
      .Doc("A stored tree of scene objects with their components and fields.")
      .Base<engine::Object>()
      .Method("Instantiate", +[](const engine::ObjectTemplate& t) { return t.Instantiate(); })
      .Doc("Builds the tree (under parent when given) and returns its root.")
      .Method("Instantiate",
              +[](const engine::ObjectTemplate& t, engine::Transform* parent) { return t.Instantiate(parent); })
      .Doc("", {"parent"});
}

}  // namespace orv::lua
