// SPDX-License-Identifier: MIT
#include "engine/io/SafePath.h"

namespace orv::engine {

// Judges the path by its text alone: bans on the whole string come first, then each component
// between slashes is checked.
bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path[0] == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  if (path.size() > 1 && path[1] == ':') return false;  // a drive letter
  size_t start = 0;
  for (;;) {
    const size_t p = path.find('/', start);
    const std::string_view part = path.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start);
    // Only a component of exactly two dots is refused, so "a..b/c" passes.
    if (part == "..") return false;
    if (p == std::string_view::npos) return true;
    start = p + 1;
  }
}

}  // namespace orv::engine
