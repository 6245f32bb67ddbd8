// SPDX-License-Identifier: MIT
// Open functions of our own native Lua modules.
#pragma once

struct lua_State;

namespace orv::lua {
// struct: pack, unpack and size of binary records (StructModule.cpp).
int luaopen_struct(lua_State* L);
// pb: protocol-buffer encode and decode driven by descriptor sets (PbModule.cpp).
int luaopen_pb(lua_State* L);
}  // namespace orv::lua
