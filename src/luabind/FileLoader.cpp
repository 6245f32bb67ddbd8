// SPDX-License-Identifier: MIT
#include "luabind/FileLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace orv::lua {

namespace {
// Maps script names to files along an ordered list of folders and reads their bytes. ReadFile goes
// through FindFile, which screens the name before it touches a folder, and then ReadAll; an empty
// path or optional means failure, and neither one says why. The current loader is a plain pointer
// that the constructor sets and does not own.
FileLoader* g_current = nullptr;

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

FileLoader::FileLoader() { g_current = this; }

FileLoader::~FileLoader() {
  // With A created before B, destroying A leaves B current, while destroying B leaves none and
  // does not bring A back.
  if (g_current == this) g_current = nullptr;
}

FileLoader* FileLoader::Current() { return g_current; }

void FileLoader::AddSearchPath(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  if (std::find(searchPaths_.begin(), searchPaths_.end(), folder) == searchPaths_.end())
    searchPaths_.push_back(std::move(folder));
}

void FileLoader::RemoveSearchPath(const std::string& folder) {
  searchPaths_.erase(std::remove(searchPaths_.begin(), searchPaths_.end(), folder), searchPaths_.end());
}

bool FileLoader::IsSafeRelativeName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.find('\0') != std::string::npos) return false;
  // Whole path parts are compared, so "a..b/c" passes and "a/../b" does not.
  for (const auto& part : std::filesystem::path(name)) {
    if (part == "..") return false;
  }
  return true;
}

std::string FileLoader::ModuleToFileName(const std::string& module) {
  std::string name = module;
  // Tested before the dots are replaced, or "Main.lua" would become "Main/lua.lua".
  if (EndsWith(name, ".lua")) return name;
  std::replace(name.begin(), name.end(), '.', '/');
  return name + ".lua";
}

std::string FileLoader::FindFile(const std::string& fileName) const {
  if (!IsSafeRelativeName(fileName)) return {};
  std::string name = fileName;
  if (!EndsWith(name, ".lua")) name += ".lua";
  std::error_code ec;
  for (const auto& folder : searchPaths_) {
    std::string full = folder + "/" + name;
    // The error_code overload reports failure without throwing, so a folder that cannot be
    // examined is passed over and the search goes on.
    if (std::filesystem::is_regular_file(full, ec)) return full;
  }
  return {};
}

std::optional<std::string> FileLoader::ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::string> FileLoader::ReadFile(const std::string& fileName) {
  std::string path = FindFile(fileName);
  if (path.empty()) return std::nullopt;
  return ReadAll(path);
}

}  // namespace orv::lua
