// SPDX-License-Identifier: MIT
// LuaHelper as scripts see it: the defines (InitAppDefine stays native) and
// the platform values. The rest of the helper library joins it later.
#include "client/scripting/LuaHelper.h"
#include "engine/core/Transform.h"
#include "luabind/Class.h"

namespace {
bool AppleP() { return orv::LuaHelper::isApplePlatform; }
bool AndroidP() { return orv::LuaHelper::isAndroidPlatform; }
bool StandaloneP() { return orv::LuaHelper::isStandalone; }
bool EditorP() { return orv::LuaHelper::isEditor; }
}  // namespace

ORV_LUA_BINDING(LuaHelper) {
  using orv::LuaHelper;
  orv::lua::Class<LuaHelper>("LuaHelper")
      .Doc("Helpers for scripts: defines that switch features, and the platform values.")
      .Static("CheckDefine", &LuaHelper::CheckDefine)
      .Doc("Whether a define is set.", {"define"})
      .Static("AddDefine", &LuaHelper::AddDefine)
      .Doc("Sets a define.", {"define"})
      .Static("RemoveDefine", &LuaHelper::RemoveDefine)
      .Doc("Clears a define.", {"define"})
      .Static("SetLayerRecursively", &LuaHelper::SetLayerRecursively)
      .Doc("Sets the layer of an object and of all its descendants.", {"transform", "layer"})
      .StaticProperty("isApplePlatform", &AppleP)
      .Doc("Running on an Apple platform.")
      .StaticProperty("isAndroidPlatform", &AndroidP)
      .Doc("Running as the Android build.")
      .StaticProperty("isStandalone", &StandaloneP)
      .Doc("Running as a desktop build.")
      .StaticProperty("isEditor", &EditorP)
      .Doc("Running in the editor.");
}
