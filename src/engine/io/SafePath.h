// SPDX-License-Identifier: MIT
// Names that outside data hands us (list keys, index paths, bundle entry
// names) and that end up below a root folder.
#pragma once

#include <string_view>

namespace orv::engine {

// A relative path that stays below its root: not empty, not absolute, no
// drive letter, no ".." component, no backslash and no NUL byte.
bool IsSafeRelativePath(std::string_view path);

}  // namespace orv::engine
