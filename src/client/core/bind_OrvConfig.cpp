// SPDX-License-Identifier: MIT
// OrvConfig as scripts see it: creation of an instance, the class-wide
// Instance and the raw document OriginalJson (both read only).
#include "client/core/OrvConfig.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(OrvConfig) {
  using orv::OrvConfig;
  orv::lua::Class<OrvConfig>("OrvConfig")
      .Doc("The run-time configuration downloaded after the version check (\"config.txt\").")
      .Constructor<>()
      .Doc("A configuration with the defaults.")
      .StaticProperty("Instance", &OrvConfig::Instance)
      .Doc("The configuration in force.")
      .Property("OriginalJson", &OrvConfig::OriginalJson)
      .Doc("The JSON text it was read from.");
}
