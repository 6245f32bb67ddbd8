// SPDX-License-Identifier: MIT
// OrvConfig as scripts see it: creation of an instance, the class-wide
// Instance and the raw document OriginalJson (both read only).
#include "client/core/OrvConfig.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(OrvConfig) {
  using orv::OrvConfig;
  orv::lua::Class<OrvConfig>("OrvConfig")
      .Constructor<>()
      .StaticProperty("Instance", &OrvConfig::Instance)
      .Property("OriginalJson", &OrvConfig::OriginalJson);
}
