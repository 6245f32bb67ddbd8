// SPDX-License-Identifier: MIT
// Thin folder wrappers used by the client and the scripts. Failures are logged
// with the path and give neutral results.
#pragma once

#include <string>
#include <vector>

namespace orv {

class DirectoryHelper {
 public:
  // Every file below `path`, all sub-folders included, as `path` joined with
  // the file's relative path, sorted. Empty when the folder does not exist.
  static std::vector<std::string> GetFiles(const std::string& path);
  static bool Exists(const std::string& path);
  // Creates the folder with its parents; true when it exists afterwards.
  static bool CreateDirectory(const std::string& path);
  static std::string GetCurrentDirectory();
};

}  // namespace orv
