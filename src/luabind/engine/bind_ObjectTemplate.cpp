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
      .Base<engine::Object>()
      .Method("Instantiate", +[](const engine::ObjectTemplate& t) { return t.Instantiate(); })
      .Method("Instantiate",
              +[](const engine::ObjectTemplate& t, engine::Transform* parent) { return t.Instantiate(parent); });
}

}  // namespace orv::lua
