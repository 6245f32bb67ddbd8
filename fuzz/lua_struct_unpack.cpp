// SPDX-License-Identifier: MIT
// struct.unpack on outside bytes: the first byte gives the format length,
// the format follows, the rest is the data. Any input must end in results or
// a Lua error, never a crash or an out-of-bounds read.
#include <cstddef>
#include <cstdint>

#include "luabind/LuaApi.h"
#include "luabind/State.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orv::lua::State* state = [] {
    auto* s = new orv::lua::State();
    s->OpenNativeLibraries();
    return s;
  }();
  if (size < 1) return 0;
  size_t n = data[0];
  if (n > size - 1) n = size - 1;
  lua_State* L = state->L();
  lua_getglobal(L, "struct");
  lua_getfield(L, -1, "unpack");
  lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), n);
  lua_pushlstring(L, reinterpret_cast<const char*>(data + 1 + n), size - 1 - n);
  lua_pcall(L, 2, 0, 0);
  lua_settop(L, 0);
  return 0;
}
