// SPDX-License-Identifier: MIT
// The cost of the binding layer against hand-written Lua C API code doing
// the same work, measured in the same run:
//   - Lua.DoFunction of a global module function with two arguments versus
//     lua_getglobal + lua_getfield + lua_pcall (target: at most 2x);
//   - a bound method call obj:Method(1, 2) and a property read obj.value,
//     1000 per script loop, versus hand-written lua_CFunctions (target: 3x).
// The ratios are printed as counters of the bound benchmarks ("x_ref").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "client/scripting/Lua.h"
#include "luabind/Class.h"
#include "luabind/LuaApi.h"
#include "luabind/State.h"

using namespace orv;

namespace {

struct Point {
  double value = 1;
  double Method(double a, double b) { return value + a + b; }
};

ORV_LUA_BINDING(BenchPoint) {
  lua::Class<Point>("BenchPoint").Constructor<>().Method("Method", &Point::Method).Property("value", &Point::value);
}

// The hand-written reference: a userdata with a metatable whose __index is a
// method table, and an __index function for the property.
int RefMethod(lua_State* L) {
  auto* p = static_cast<Point*>(luaL_checkudata(L, 1, "RefPoint"));
  double a = luaL_checknumber(L, 2), b = luaL_checknumber(L, 3);
  lua_pushnumber(L, p->Method(a, b));
  return 1;
}
int RefIndex(lua_State* L) {
  auto* p = static_cast<Point*>(luaL_checkudata(L, 1, "RefPoint"));
  const char* k = luaL_checkstring(L, 2);
  if (std::strcmp(k, "value") == 0) return lua_pushnumber(L, p->value), 1;
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, "methods");
  lua_getfield(L, -1, k);
  return 1;
}
int RefNew(lua_State* L) {
  new (lua_newuserdata(L, sizeof(Point))) Point();
  luaL_getmetatable(L, "RefPoint");
  lua_setmetatable(L, -2);
  return 1;
}

std::unique_ptr<lua::State> MakeState() {
  auto s = std::make_unique<lua::State>();
  s->Bind();
  lua_State* L = s->L();
  luaL_newmetatable(L, "RefPoint");
  lua_newtable(L);
  lua_pushcfunction(L, RefMethod);
  lua_setfield(L, -2, "Method");
  lua_setfield(L, -2, "methods");
  lua_pushcfunction(L, RefIndex);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  lua_register(L, "RefPoint", RefNew);
  s->DoString(R"(
    M = {}
    function M.add(a, b) return a + b end
    bound, ref = BenchPoint(), RefPoint()
    function callBound() local o, s = bound, 0 for i = 1, 1000 do s = s + o:Method(1, 2) end return s end
    function callRef() local o, s = ref, 0 for i = 1, 1000 do s = s + o:Method(1, 2) end return s end
    function readBound() local o, s = bound, 0 for i = 1, 1000 do s = s + o.value end return s end
    function readRef() local o, s = ref, 0 for i = 1, 1000 do s = s + o.value end return s end
  )");
  return s;
}

double g_refDoFunction = 0, g_refMethod = 0, g_refProperty = 0;

void BM_DoFunction_Reference(benchmark::State& st) {
  auto s = MakeState();
  lua_State* L = s->L();
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : st) {
    lua_getglobal(L, "M");
    lua_getfield(L, -1, "add");
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    if (lua_pcall(L, 2, 0, 0) != 0) st.SkipWithError("pcall failed");
    lua_pop(L, 1);
  }
  g_refDoFunction = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / st.iterations();
}

void BM_DoFunction_Lua(benchmark::State& st) {
  Lua::luaState = MakeState();
  Lua::initialized = true;
  const lua::Args args{1, 2};
  const std::string module = "M", func = "add";
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : st) Lua::DoFunction(module, func, args);
  double per = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / st.iterations();
  if (g_refDoFunction > 0) st.counters["x_ref"] = per / g_refDoFunction;
  Lua::luaState.reset();
  Lua::initialized = false;
}

void RunLoop(benchmark::State& st, const char* fn, double* reference, bool isReference) {
  auto s = MakeState();
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : st) s->Call(fn);
  double per = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / st.iterations();
  st.SetItemsProcessed(st.iterations() * 1000);
  if (isReference) *reference = per;
  else if (*reference > 0) st.counters["x_ref"] = per / *reference;
}

void BM_MethodCall_Reference(benchmark::State& st) { RunLoop(st, "callRef", &g_refMethod, true); }
void BM_MethodCall_Bound(benchmark::State& st) { RunLoop(st, "callBound", &g_refMethod, false); }
void BM_PropertyRead_Reference(benchmark::State& st) { RunLoop(st, "readRef", &g_refProperty, true); }
void BM_PropertyRead_Bound(benchmark::State& st) { RunLoop(st, "readBound", &g_refProperty, false); }

}  // namespace

BENCHMARK(BM_DoFunction_Reference);
BENCHMARK(BM_DoFunction_Lua);
BENCHMARK(BM_MethodCall_Reference);
BENCHMARK(BM_MethodCall_Bound);
BENCHMARK(BM_PropertyRead_Reference);
BENCHMARK(BM_PropertyRead_Bound);
BENCHMARK_MAIN();
