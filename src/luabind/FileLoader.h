// SPDX-License-Identifier: MIT
// The script file loader: finds script files along search paths and reads
// them. `require`, `loadfile` and `dofile` of every State go through the
// loader that is current when they run, so an application that keeps its
// scripts enciphered derives from this class and overrides ReadFile.
//
// Creating a loader makes it the current one; destroying the current loader
// leaves none (plain reading along no search path). Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orv::lua {

class FileLoader {
 public:
  FileLoader();
  virtual ~FileLoader();
  FileLoader(const FileLoader&) = delete;
  FileLoader& operator=(const FileLoader&) = delete;

  // The loader in use, or nullptr.
  static FileLoader* Current();

  // Adds a folder to search (later folders are searched after earlier ones;
  // a folder already present is not added twice).
  void AddSearchPath(std::string folder);
  void RemoveSearchPath(const std::string& folder);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }

  // The full path of `fileName` ("Logic/Main" or "Logic/Main.lua"; ".lua" is
  // added when missing) in the first search folder that has it; "" if none.
  // A name that is absolute or climbs out with ".." is never found.
  std::string FindFile(const std::string& fileName) const;

  // The bytes of one script file, or nothing. The default reads the file
  // found by FindFile as it is.
  virtual std::optional<std::string> ReadFile(const std::string& fileName);

  // "Logic.Main" -> "Logic/Main.lua"; "Logic/Main" -> "Logic/Main.lua".
  static std::string ModuleToFileName(const std::string& module);
  // True for names that stay inside a folder (relative, no ".." part).
  static bool IsSafeRelativeName(const std::string& name);
  // Reads a whole file; nothing when it cannot be opened.
  static std::optional<std::string> ReadAll(const std::string& path);

 private:
  std::vector<std::string> searchPaths_;
};

}  // namespace orv::lua
