// SPDX-License-Identifier: MIT
#include "client/scripting/LuaHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace orv {

std::set<std::string>* LuaHelper::defines = nullptr;

void LuaHelper::InitAppDefine() {
  static std::set<std::string> set;
  set = {"TW", "SOCIAL_LOGIN", "Release", "INSTALL_ATTRIBUTION"};
  defines = &set;
}

bool LuaHelper::CheckDefine(const std::string& define) {
  if (!defines) InitAppDefine();
  return defines->count(define) != 0;
}

void LuaHelper::AddDefine(const std::string& define) {
  if (!defines) InitAppDefine();
  defines->insert(define);
}

void LuaHelper::RemoveDefine(const std::string& define) {
  if (!defines) InitAppDefine();
  defines->erase(define);
}

void LuaHelper::SetLayerRecursively(engine::Transform* transform, int32_t layer) {
  if (!transform) return;
  if (engine::GameObject* go = transform->gameObject()) go->setLayer(layer);
  for (engine::Transform* child : transform->children()) SetLayerRecursively(child, layer);
}

}  // namespace orv
