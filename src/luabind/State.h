// SPDX-License-Identifier: MIT
// One Lua 5.1 state and the ways native code drives it: open native
// libraries, run files through the script loader, run strings, look up a
// function by a dotted name and call it with an argument array.
//
// Every state gets the standard libraries, the value-type prelude (Vector2,
// Vector3, Color, Quaternion, Rect), `require`/`loadfile`/`dofile` routed
// through FileLoader::Current(), and `print` routed to the engine log. Native
// code that keeps Lua values keeps Refs, which turn invalid when the state
// closes.
//
// Errors raised by scripts come back as ScriptError, whose message carries
// the Lua traceback ("@Logic/Main.lua:12: ..." plus the stack), so a script
// author sees file and line. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "luabind/Ref.h"
#include "luabind/Value.h"

struct lua_State;

namespace orv::lua {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class State {
 public:
  using OpenFunction = int (*)(lua_State*);

  // memoryLimit: [Unit: bytes] 0 for no limit; an allocation beyond the limit
  // fails the way a full memory does (a Lua "not enough memory" error).
  explicit State(size_t memoryLimit = 0);
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  lua_State* L() const { return L_; }
  // The State a lua_State (or one of its threads) belongs to; nullptr for
  // states not made by this class.
  static State* From(lua_State* L);
  static std::shared_ptr<StateLife> LifeOf(lua_State* L);
  const std::shared_ptr<StateLife>& life() const { return life_; }

  // Runs a library's open function with the library name as its argument
  // (the open function registers its own global, as lpeg and our modules do)
  // and stores the module in package.loaded[name]. The stack is unchanged.
  void OpenLibrary(const char* name, OpenFunction open);
  // Runs an open function and stores only its result in package.loaded[name]
  // (no global), so that `require(name)` finds it.
  void OpenLibraryToLoaded(const char* name, OpenFunction open);
  // The native libraries every client state carries: pb, struct, lpeg, then
  // cjson and cjson.safe in the loaded-module table.
  void OpenNativeLibraries();

  void SetTop(int top);
  int GetTop() const;

  // Creates the script tables of every exposed class (BindingRegistry).
  void Bind();
  // The start step: script routines and the per-frame beats become available.
  void Start();
  bool started() const { return started_; }

  // Runs a script file found through the current loader ("Logic/Main").
  // Throws ScriptError when it cannot be found or loaded or when it raises.
  void DoFile(const std::string& fileName);
  // Runs a chunk of script text. Throws ScriptError when it does not compile
  // or raises.
  void DoString(const std::string& code, const std::string& chunkName = "LuaState");

  // True when a function exists under the dotted name ("Main.Update":
  // _G.Main.Update). Looks nothing up beyond tables; never raises, never logs.
  bool HasFunction(const std::string& dottedName);
  // Calls the function under the dotted name with the arguments. Returns
  // false (and does nothing) when there is no such function. Throws
  // ScriptError when the script raises.
  bool Call(const std::string& dottedName, const Args& args = {});
  // As Call, but collects every result. Nothing when there is no function.
  std::optional<Args> CallResults(const std::string& dottedName, const Args& args = {});
  // The same for module + "." + func, without building the dotted name.
  bool Call(const std::string& module, const std::string& func, const Args& args);
  std::optional<Args> CallResults(const std::string& module, const std::string& func, const Args& args);
  // Calls a function kept by reference (nothing when the Ref is invalid or
  // not callable). Throws ScriptError when it raises.
  std::optional<Args> CallRef(const Ref& function, const Args& args, bool collectResults);

  // Sets table[field] = value on the global table called `tableName` (a
  // plain name, not a path). False, and nothing set, when that global is not
  // a table.
  bool SetTableField(const std::string& tableName, const std::string& field, const Value& value);

  // A full garbage-collection cycle.
  void FullCollect();
  // [Unit: bytes] Memory in use by the state.
  size_t memoryInUse() const;

  // Per-frame beats run by the driver component (LuaLooper): each runs the
  // script listeners and resumes waiting script routines. Script errors are
  // logged with their traceback and do not stop the frame.
  enum class Beat { Update = 1, LateUpdate = 2, FixedUpdate = 3 };
  void RunBeat(Beat beat, double time, double deltaTime);

 private:
  // Pushes the function under a dotted name; false (nothing pushed) if none.
  bool PushFunction(const std::string& dottedName);
  bool PushFunction(const std::string& first, const std::string* second);
  std::optional<Args> Invoke(int nargs, bool collectResults, const char* what);

  struct Allocator {
    size_t used = 0, limit = 0;
  };
  static void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize);

  std::unique_ptr<Allocator> alloc_;
  lua_State* L_ = nullptr;
  std::shared_ptr<StateLife> life_;
  bool started_ = false;
};

}  // namespace orv::lua
