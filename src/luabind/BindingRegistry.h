// SPDX-License-Identifier: MIT
// The list of everything exposed to scripts. Bind files add to it from a
// static initialiser:
//
//   // src/client/core/bind_OrvConfig.cpp
//   ORV_LUA_BINDING(OrvConfig) {
//     orv::lua::Class<orv::OrvConfig>("OrvConfig").Constructor<>() ...;
//   }
//
// The binding functions run once per process, on first need, after the
// engine's own classes; BindAll then creates the script tables in a state.
// Executables link the client library whole so the initialisers are kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct lua_State;

namespace orv::lua {

struct ClassInfo;

class BindingRegistry {
 public:
  using Binder = void (*)();
  // Called from static initialisers; returns true so it can initialise a bool.
  static bool AddBinder(const char* name, Binder binder);

  // Used by Class<T> and Enum while the binders run.
  static void AddClass(ClassInfo* info);
  static void AddEnum(const std::string& name, std::vector<std::pair<std::string, int64_t>> entries,
                      std::string description = {});

  // Runs the binders once.
  static void Describe();
  static const std::vector<ClassInfo*>& classes();
  static const ClassInfo* FindClass(const std::string& name);
  // The top-level enumerations (global tables of names and numbers).
  using EnumEntries = std::vector<std::pair<std::string, int64_t>>;
  static const std::vector<std::pair<std::string, EnumEntries>>& enums();
  static const std::string& EnumDescription(const std::string& name);

  // Creates every class table, enumeration and global function in a state.
  static void BindAll(lua_State* L);

  // Writes Lua language-server annotations for everything exposed: the
  // prelude's value types and globals, the native modules, then every class
  // and enumeration with its descriptions and parameter names (Annotations.cpp).
  static void WriteAnnotations(std::ostream& out);
  // Writes the reference pages (docs/api): an index and one Markdown page per
  // class, replacing pages it wrote before. False when a file cannot be written.
  static bool WriteReference(const std::filesystem::path& dir);
};

}  // namespace orv::lua

#define ORV_LUA_CONCAT2(a, b) a##b
#define ORV_LUA_CONCAT(a, b) ORV_LUA_CONCAT2(a, b)
#define ORV_LUA_BINDING(Name)                                                              \
  static void ORV_LUA_CONCAT(orv_lua_bind_, Name)();                                       \
  [[maybe_unused]] static const bool ORV_LUA_CONCAT(orv_lua_bound_, Name) =                \
      ::orv::lua::BindingRegistry::AddBinder(#Name, &ORV_LUA_CONCAT(orv_lua_bind_, Name)); \
  static void ORV_LUA_CONCAT(orv_lua_bind_, Name)()
