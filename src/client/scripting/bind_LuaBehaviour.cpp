// SPDX-License-Identifier: MIT
// LuaBehaviour shows scripts no members: a script can only compare two of
// them for identity (==).
#include "client/scripting/LuaBehaviour.h"
#include "luabind/Class.h"

ORV_LUA_BINDING(LuaBehaviour) { orv::lua::Class<orv::LuaBehaviour>("LuaBehaviour"); }
