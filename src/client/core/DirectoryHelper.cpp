// SPDX-License-Identifier: MIT
#include "client/core/DirectoryHelper.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace orv {

// Wraps the std::filesystem folder calls in their error_code forms, so a failing disk operation
// gives an empty or false result instead of a filesystem exception. The calls share no state and
// can come in any order. GetFiles and CreateDirectory also log what failed; the two plain queries
// stay silent.
std::vector<std::string> DirectoryHelper::GetFiles(const std::string& path) {
  std::vector<std::string> files;
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    engine::Log::Error("Directory not found : " + path);
    return files;
  }
  const fs::path root(path);
  // Links to folders are not followed. An error other than denied permission ends the walk, and
  // the files found until then are still returned.
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    if (it->is_regular_file(fileEc)) files.push_back(it->path().string());
  }
  if (ec) engine::Log::Error("Cannot list " + path + " : " + ec.message());
  std::sort(files.begin(), files.end());
  return files;
}

bool DirectoryHelper::Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool DirectoryHelper::CreateDirectory(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // The folder's presence decides, because create_directories also returns false when the folder
  // was already there.
  if (fs::is_directory(path, ec)) return true;
  engine::Log::Error("Cannot create directory " + path + " : " + ec.message());
  return false;
}

std::string DirectoryHelper::GetCurrentDirectory() {
  std::error_code ec;
  auto p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

}  // namespace orv
