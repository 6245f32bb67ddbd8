// SPDX-License-Identifier: MIT
// LuaHelper as scripts see it: the defines (InitAppDefine stays native) and
// the platform values. The rest of the helper library joins it later.
#include "client/scripting/LuaHelper.h"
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
      .Static("CheckDefine", &LuaHelper::CheckDefine)
      .Static("AddDefine", &LuaHelper::AddDefine)
      .Static("RemoveDefine", &LuaHelper::RemoveDefine)
      .StaticProperty("isApplePlatform", &AppleP)
      .StaticProperty("isAndroidPlatform", &AndroidP)
      .StaticProperty("isStandalone", &StandaloneP)
      .StaticProperty("isEditor", &EditorP);
}
