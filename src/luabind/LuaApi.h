// SPDX-License-Identifier: MIT
// The one place the Lua C API is included from. Only src/luabind and the
// bind_*.cpp files include this header; native classes never see a lua_State.
#pragma once

#include <lua.hpp>
