// SPDX-License-Identifier: MIT
#include "luabind/State.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "luabind/BindingRegistry.h"
#include "luabind/FileLoader.h"
#include "luabind/LuaApi.h"
#include "luabind/Modules.h"
#include "luabind/Prelude.h"
#include "luabind/Stack.h"

extern "C" {
#include <lua-cjson.h>
#include <lua-lpeg.h>
int luaopen_cjson_safe(lua_State*);
}

namespace orv::lua {

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  // The length test comes first because the sizes are unsigned: for a string shorter than the
  // suffix, s.size() - n would wrap.
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Message handler: the error text followed by the Lua traceback.
int Traceback(lua_State* L) {
  if (!lua_isstring(L, 1)) {
    // luaL_callmeta pushes a value only when the metamethod exists. Numbers never get here, since
    // lua_isstring accepts them too.
    if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1)) lua_replace(L, 1);
    else lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1)), lua_replace(L, 1);
  }
  // The lookup happens at error time through the globals, so a script that has replaced debug gets
  // its message without a trace.
  lua_getfield(L, LUA_GLOBALSINDEX, "debug");
  if (!lua_istable(L, -1)) return lua_pop(L, 1), 1;
  lua_getfield(L, -1, "traceback");
  if (!lua_isfunction(L, -1)) return lua_pop(L, 2), 1;
  lua_pushvalue(L, 1);
  // Level 2 starts the trace above debug.traceback itself and this handler, at the code that
  // failed.
  lua_pushinteger(L, 2);
  lua_call(L, 2, 1);
  return 1;
}

// Loads one script file through the current loader, with the chunk name
// "@" + its name relative to the script folder. Never raises: returns 0 with
// the function pushed, 1 when not found (nothing pushed), 2 with an error
// message pushed.
int LoadScript(lua_State* L, const char* name) {
  int status = 0;
  {
    // This scope ends before the function returns, so the strings are already destroyed when a
    // caller raises a Lua error, which may leave by longjmp and skip destructors.
    std::string fileName = name;
    if (!EndsWith(fileName, ".lua")) fileName += ".lua";
    std::optional<std::string> bytes;
    try {
      // The loader gets the name as passed; the added suffix serves only the chunk name.
      // "Logic/Main" is read as "Logic/Main" and reported as "@Logic/Main.lua". Without a current
      // loader, bytes stays empty and the result is 1.
      if (FileLoader* loader = FileLoader::Current()) bytes = loader->ReadFile(name);
    } catch (const std::exception& e) {
      // A loader that throws is logged and then counts as not found, because bytes is still empty.
      engine::Log::Exception(e);
    }
    if (!bytes) return 1;
    std::string chunk = "@" + fileName;
    status = luaL_loadbuffer(L, bytes->data(), bytes->size(), chunk.c_str());
  }
  return status == 0 ? 0 : 2;
}

// package.loaders entry: finds modules through the loader.
int Searcher(lua_State* L) {
  const char* module = luaL_checkstring(L, 1);
  // "a.b" -> "a/b"; a name already ending in ".lua" stays as it is.
  size_t n = std::strlen(module);
  if (n >= 4 && std::strcmp(module + n - 4, ".lua") == 0) lua_pushvalue(L, 1);
  else luaL_gsub(L, module, ".", "/");
  // The pointer refers to the string on top of the stack, so that string has to stay there while
  // fileName is in use.
  const char* fileName = lua_tostring(L, -1);
  switch (LoadScript(L, fileName)) {
    case 0: return 1;
    // Returning a string tells require to add it to its message and go on. A file that exists but
    // does not compile raises below instead, which ends the search.
    case 1: lua_pushfstring(L, "\n\tno script file '%s.lua' in the script folders", fileName); return 1;
    default:
      return luaL_error(L, "error loading module '%s':\n\t%s", module, lua_tostring(L, -1));
  }
}

int LoadFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  switch (LoadScript(L, name)) {
    case 0: return 1;
    case 1: lua_pushnil(L); lua_pushfstring(L, "cannot open %s", name); return 2;
    // LoadScript left its message on top; the insert moves nil beneath it, giving the pair nil,
    // message that callers of loadfile expect.
    default: lua_pushnil(L); lua_insert(L, -2); return 2;
  }
}

int DoFileFn(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  switch (LoadScript(L, name)) {
    case 0: break;
    case 1: return luaL_error(L, "cannot open %s", name);
    default: return lua_error(L);
  }
  // The height without the loaded chunk. With just a name passed, the stack is name, chunk, so
  // base is 1; if the chunk returns three values the top becomes 4 and 4 - 1 = 3 results are
  // returned.
  const int base = lua_gettop(L) - 1;
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - base;
}

int Print(lua_State* L) {
  const int n = lua_gettop(L);
  // Fetched on each call, so a script's own global tostring is honoured.
  lua_getglobal(L, "tostring");
  const int tostr = lua_gettop(L);
  int pieces = 0;
  for (int i = 1; i <= n; ++i) {
    // Pieces pile up on the stack and are joined once at the end: three arguments make five
    // pieces, three texts and two tabs.
    if (i > 1) lua_pushliteral(L, "\t"), ++pieces;
    lua_pushvalue(L, tostr);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
    ++pieces;
  }
  if (pieces == 0) lua_pushliteral(L, "");
  else lua_concat(L, pieces);
  engine::Log::Info(lua_tostring(L, -1));
  return 0;
}

int NativeLogError(lua_State* L) {
  engine::Log::Error(luaL_checkstring(L, 1));
  return 0;
}

// IsNull(v): true for nil and for objects that have been destroyed.
int IsNullFn(lua_State* L) {
  if (lua_isnoneornil(L, 1)) return lua_pushboolean(L, 1), 1;
  const ClassInfo* cls = ClassAt(L, 1);
  // A value for which ClassAt finds no class gives false. Only one with a class can give true,
  // when ToObject no longer yields an object.
  lua_pushboolean(L, cls && !ToObject(L, 1, cls));
  return 1;
}

}  // namespace

void* State::Allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
  auto* a = static_cast<Allocator*>(ud);
  if (nsize == 0) {
    a->used -= ptr ? osize : 0;
    std::free(ptr);
    return nullptr;
  }
  const size_t old = ptr ? osize : 0;
  // Only growth is checked, since Lua relies on shrinking a block never failing. With limit 1000
  // and used 900, growing a block from 100 to 250 bytes would give 900 - 100 + 250 = 1050, so it
  // is refused, and both the old block and the count stay as they were.
  if (a->limit && nsize > old && a->used - old + nsize > a->limit) return nullptr;
  void* p = std::realloc(ptr, nsize);
  if (p) a->used = a->used - old + nsize;
  return p;
}

State::State(size_t memoryLimit) : alloc_(std::make_unique<Allocator>()) {
  alloc_->limit = memoryLimit;
  // Lua keeps this pointer and calls the allocator through it until lua_close. The destructor
  // closes the state in its body, before the members are destroyed, so the Allocator is still
  // there for the last frees.
  L_ = lua_newstate(&State::Allocate, alloc_.get());
  if (!L_) throw ScriptError("cannot create a Lua state: not enough memory");
  life_ = std::make_shared<StateLife>();
  life_->L = L_;
  life_->alive = true;

  // The fixed registry slots, before anything takes a reference.
  for (int i = 1; i <= slot::Count; ++i) {
    // False rather than nil makes these integer keys count as used: luaL_ref takes new references
    // from the length of the table, so it starts above slot::Count.
    lua_pushboolean(L_, 0);
    lua_rawseti(L_, LUA_REGISTRYINDEX, i);
  }
  // From() reads this address back. It stays valid for the life of the Lua state because a State
  // cannot be copied or moved.
  lua_pushlightuserdata(L_, this);
  lua_rawseti(L_, LUA_REGISTRYINDEX, slot::StatePtr);
  lua_pushcfunction(L_, Traceback);
  lua_rawseti(L_, LUA_REGISTRYINDEX, slot::Traceback);
  lua_newtable(L_);  // the object cache, weak values
  // The metatable with mode "v" lets the collector drop a cached object once nothing else refers
  // to it; a strong table would keep every cached object alive.
  lua_newtable(L_);
  lua_pushliteral(L_, "v");
  lua_setfield(L_, -2, "__mode");
  lua_setmetatable(L_, -2);
  lua_rawseti(L_, LUA_REGISTRYINDEX, slot::ObjectCache);

  // This has to precede the steps below, which edit the package table it creates and overwrite its
  // loadfile, dofile and print.
  luaL_openlibs(L_);

  // Scripts come only through the loader: the Lua-path and C-library
  // searchers are replaced, so a script folder can never load native code.
  lua_getglobal(L_, "package");
  lua_newtable(L_);
  lua_getfield(L_, -2, "loaders");
  lua_rawgeti(L_, -1, 1);  // the preload searcher stays first
  // The stack is package, new table, old loaders, searcher, so -3 is the new table.
  lua_rawseti(L_, -3, 1);
  lua_pop(L_, 1);
  lua_pushcfunction(L_, Searcher);
  lua_rawseti(L_, -2, 2);
  lua_setfield(L_, -2, "loaders");
  lua_pushnil(L_);
  lua_setfield(L_, -2, "loadlib");
  lua_pushliteral(L_, "");
  lua_setfield(L_, -2, "cpath");
  lua_pop(L_, 1);
  lua_register(L_, "loadfile", LoadFile);
  lua_register(L_, "dofile", DoFileFn);
  lua_register(L_, "print", Print);
  lua_register(L_, "IsNull", IsNullFn);

  if (luaL_loadbuffer(L_, kValueTypesPrelude, std::strlen(kValueTypesPrelude), "=prelude") != 0 ||
      lua_pcall(L_, 0, 5, 0) != 0) {
    // The message is copied first because its memory belongs to the state about to be closed.
    // Closing is done here since a constructor that throws never gets its destructor run.
    std::string err = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "?";
    lua_close(L_);
    life_->alive = false;
    throw ScriptError("prelude: " + err);
  }
  // The last of the five results is on top, so the slots are filled from Rect down to Vector2. The
  // return order of the prelude must match the slot order.
  for (int i = slot::Rect; i >= slot::Vector2; --i) lua_rawseti(L_, LUA_REGISTRYINDEX, i);
  lua_settop(L_, 0);
}

State::~State() {
  life_->alive = false;  // Refs released during close must not touch the state
  lua_close(L_);
}

State* State::From(lua_State* L) {
  if (!L) return nullptr;
  // Coroutines share the registry of their state, so a thread's pointer leads to the same State.
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot::StatePtr);
  void* p = lua_touserdata(L, -1);
  lua_pop(L, 1);
  return static_cast<State*>(p);
}

std::shared_ptr<StateLife> State::LifeOf(lua_State* L) {
  State* s = From(L);
  return s ? s->life_ : nullptr;
}

void State::OpenLibrary(const char* name, OpenFunction open) {
  const int top = lua_gettop(L_);
  lua_pushcfunction(L_, open);
  lua_pushstring(L_, name);
  // A failing library is logged, not thrown, so the others still get opened. A nil result leaves
  // the entry in package.loaded untouched.
  if (lua_pcall(L_, 1, 1, 0) != 0) {
    engine::Log::Error(std::string("cannot open the Lua library ") + name + ": " + lua_tostring(L_, -1));
  } else if (!lua_isnil(L_, -1)) {
    lua_getfield(L_, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushvalue(L_, -2);
    lua_setfield(L_, -2, name);
  }
  lua_settop(L_, top);
}

void State::OpenLibraryToLoaded(const char* name, OpenFunction open) {
  const int top = lua_gettop(L_);
  lua_getfield(L_, LUA_REGISTRYINDEX, "_LOADED");
  lua_pushcfunction(L_, open);
  // Unlike OpenLibrary, this passes no name to the open function and stores the result even when
  // it is nil.
  if (lua_pcall(L_, 0, 1, 0) != 0) {
    engine::Log::Error(std::string("cannot open the Lua library ") + name + ": " + lua_tostring(L_, -1));
  } else {
    lua_setfield(L_, -2, name);
  }
  lua_settop(L_, top);
}

void State::OpenNativeLibraries() {
  OpenLibrary("pb", luaopen_pb);
  OpenLibrary("struct", luaopen_struct);
  OpenLibrary("lpeg", luaopen_lpeg);
  // cjson registers a global of its own when opened through require; the
  // client only stores both forms in the loaded-module table.
  OpenLibraryToLoaded("cjson", luaopen_cjson);
  OpenLibraryToLoaded("cjson.safe", luaopen_cjson_safe);
}

void State::SetTop(int top) { lua_settop(L_, top); }
int State::GetTop() const { return lua_gettop(L_); }

void State::Bind() { BindingRegistry::BindAll(L_); }

void State::Start() {
  // Repeated calls do nothing. The flag is set only after the last step, so a start that threw can
  // be tried again.
  if (started_) return;
  const int top = lua_gettop(L_);
  if (luaL_loadbuffer(L_, kStartPrelude, std::strlen(kStartPrelude), "=prelude") != 0) {
    std::string err = lua_tostring(L_, -1);
    lua_settop(L_, top);
    throw ScriptError(err);
  }
  // The chunk receives the log function as its argument and returns the function that RunBeat
  // later calls from slot::Beat.
  lua_pushcfunction(L_, NativeLogError);
  if (lua_pcall(L_, 1, 1, 0) != 0) {
    std::string err = lua_tostring(L_, -1);
    lua_settop(L_, top);
    throw ScriptError(err);
  }
  lua_rawseti(L_, LUA_REGISTRYINDEX, slot::Beat);
  lua_settop(L_, top);
  started_ = true;
}

std::optional<Args> State::Invoke(int nargs, bool collectResults, const char* what) {
  ORV_ASSERT_MAIN_THREAD();  // every script entry but the two below comes through here
  // Stack: ... handler function args
  const int handler = lua_gettop(L_) - nargs - 1;
  const int status = lua_pcall(L_, nargs, collectResults ? LUA_MULTRET : 0, handler);
  if (status != 0) {
    std::string err = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "(error without a message)";
    // Cutting to handler - 1 removes the handler as well, so callers have nothing left to pop.
    lua_settop(L_, handler - 1);
    // Lua does not run the message handler for memory errors, so a fixed text is used.
    if (status == LUA_ERRMEM) err = "not enough memory";
    throw ScriptError(std::string(what) + ": " + err);
  }
  Args results;
  if (collectResults) {
    // The handler is still in place below the results: at index 1 with a top of 4, there are
    // three, at indices 2 to 4.
    const int n = lua_gettop(L_) - handler;
    results.reserve(n);
    for (int i = 1; i <= n; ++i) results.push_back(ToValue(L_, handler + i));
  }
  lua_settop(L_, handler - 1);
  // Without collectResults this is an empty array, not nullopt, which the callers return when
  // there is no function to call.
  return results;
}

void State::DoFile(const std::string& fileName) {
  const int top = lua_gettop(L_);
  // The handler goes in before the chunk to give the order Invoke expects; the failure paths cut
  // back to top to remove it.
  lua_rawgeti(L_, LUA_REGISTRYINDEX, slot::Traceback);
  switch (LoadScript(L_, fileName.c_str())) {
    case 0: break;
    case 1: lua_settop(L_, top); throw ScriptError("cannot open " + fileName);
    default: {
      std::string err = lua_tostring(L_, -1);
      lua_settop(L_, top);
      throw ScriptError(err);
    }
  }
  Invoke(0, false, fileName.c_str());
}

void State::DoString(const std::string& code, const std::string& chunkName) {
  const int top = lua_gettop(L_);
  lua_rawgeti(L_, LUA_REGISTRYINDEX, slot::Traceback);
  // Lua shows a chunk name that starts with neither "@" nor "=" as [string "..."] in messages.
  if (luaL_loadbuffer(L_, code.data(), code.size(), chunkName.c_str()) != 0) {
    std::string err = lua_tostring(L_, -1);
    lua_settop(L_, top);
    throw ScriptError(err);
  }
  Invoke(0, false, chunkName.c_str());
}

namespace {
// Walks a dotted path from the table on top of the stack, replacing it with
// what the path leads to; false (the stack top restored to `top`) when a
// step is not a table.
bool WalkPath(lua_State* L, int top, const char* p, const char* end) {
  while (true) {
    const char* dot = static_cast<const char*>(std::memchr(p, '.', static_cast<size_t>(end - p)));
    const char* stop = dot ? dot : end;
    // Tested before each step, so for "A.B" a number in A is caught on the second turn. The final
    // value is not tested here; PushFunction checks that it is a function.
    if (!lua_istable(L, -1)) {
      lua_settop(L, top);
      return false;
    }
    // Raw lookups: a missing name never runs script code and never raises.
    lua_pushlstring(L, p, static_cast<size_t>(stop - p));
    lua_rawget(L, -2);
    // Dropping the table just searched keeps one value on the stack however long the path is.
    lua_remove(L, -2);
    if (!dot) return true;
    p = dot + 1;
  }
}
}  // namespace

bool State::PushFunction(const std::string& dottedName) { return PushFunction(dottedName, nullptr); }

bool State::PushFunction(const std::string& first, const std::string* second) {
  const int top = lua_gettop(L_);
  lua_pushvalue(L_, LUA_GLOBALSINDEX);
  if (!WalkPath(L_, top, first.data(), first.data() + first.size())) return false;
  // The second walk starts from the value the first one left, and splits at dots too: "A.B" with
  // "C" reaches the same function as "A.B.C".
  if (second && !WalkPath(L_, top, second->data(), second->data() + second->size())) return false;
  if (!lua_isfunction(L_, -1)) {
    lua_settop(L_, top);
    return false;
  }
  return true;
}

bool State::Call(const std::string& module, const std::string& func, const Args& args) {
  ORV_ASSERT_MAIN_THREAD();
  const int base = lua_gettop(L_);
  lua_rawgeti(L_, LUA_REGISTRYINDEX, slot::Traceback);
  if (!PushFunction(module, &func)) {
    lua_settop(L_, base);
    return false;
  }
  for (const auto& a : args) PushValue(L_, a);
  // The handler sits at base + 1. Calling lua_pcall directly means the joined name is built only
  // when an error has to be reported.
  if (lua_pcall(L_, static_cast<int>(args.size()), 0, base + 1) != 0) {
    std::string err = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "(error without a message)";
    lua_settop(L_, base);
    throw ScriptError(module + "." + func + ": " + err);
  }
  lua_settop(L_, base);
  return true;
}

std::optional<Args> State::CallResults(const std::string& module, const std::string& func, const Args& args) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, slot::Traceback);
  if (!PushFunction(module, &func)) {
    // PushFunction has already restored its own part of the stack, so only the handler is left to
    // remove.
    lua_pop(L_, 1);
    return std::nullopt;
  }
  for (const auto& a : args) PushValue(L_, a);
  // The temporary joined name lives until the end of this full expression, so the pointer stays
  // valid throughout Invoke.
  return Invoke(static_cast<int>(args.size()), true, (module + "." + func).c_str());
}

bool State::HasFunction(const std::string& dottedName) {
  if (!PushFunction(dottedName)) return false;
  lua_pop(L_, 1);
  return true;
}

bool State::Call(const std::string& dottedName, const Args& args) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, slot::Traceback);
  if (!PushFunction(dottedName)) {
    lua_pop(L_, 1);
    return false;
  }
  for (const auto& a : args) PushValue(L_, a);
  Invoke(static_cast<int>(args.size()), false, dottedName.c_str());
  return true;
}

std::optional<Args> State::CallResults(const std::string& dottedName, const Args& args) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, slot::Traceback);
  if (!PushFunction(dottedName)) {
    lua_pop(L_, 1);
    return std::nullopt;
  }
  for (const auto& a : args) PushValue(L_, a);
  return Invoke(static_cast<int>(args.size()), true, dottedName.c_str());
}

std::optional<Args> State::CallRef(const Ref& function, const Args& args, bool collectResults) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, slot::Traceback);
  // Only the handler is popped on failure, which relies on PushTo leaving nothing behind when it
  // returns false.
  if (!function.PushTo(L_)) {
    lua_pop(L_, 1);
    return std::nullopt;
  }
  for (const auto& a : args) PushValue(L_, a);
  return Invoke(static_cast<int>(args.size()), collectResults, "callback");
}

bool State::SetTableField(const std::string& tableName, const std::string& field, const Value& value) {
  const int top = lua_gettop(L_);
  lua_pushlstring(L_, tableName.data(), tableName.size());
  lua_rawget(L_, LUA_GLOBALSINDEX);
  if (!lua_istable(L_, -1)) {
    lua_settop(L_, top);
    return false;
  }
  lua_pushlstring(L_, field.data(), field.size());
  PushValue(L_, value);
  // Key and value lie above the table, hence -3. Raw access means that neither __index on the
  // globals nor __newindex on the table runs script code.
  lua_rawset(L_, -3);
  lua_settop(L_, top);
  return true;
}

void State::FullCollect() { lua_gc(L_, LUA_GCCOLLECT, 0); }

size_t State::memoryInUse() const { return alloc_->used; }

void State::RunBeat(Beat beat, double time, double deltaTime) {
  ORV_ASSERT_MAIN_THREAD();
  // Until Start has stored the beat function, the slot holds the constructor's false, which cannot
  // be called.
  if (!started_) return;
  const int top = lua_gettop(L_);
  lua_rawgeti(L_, LUA_REGISTRYINDEX, slot::Traceback);
  lua_rawgeti(L_, LUA_REGISTRYINDEX, slot::Beat);
  // The script side tells the beats apart by this number: 1, 2 or 3 as in the enum.
  lua_pushinteger(L_, static_cast<int>(beat));
  lua_pushnumber(L_, time);
  lua_pushnumber(L_, deltaTime);
  if (lua_pcall(L_, 3, 0, top + 1) != 0) engine::Log::Error(lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "beat failed");
  lua_settop(L_, top);
}

}  // namespace orv::lua
