// SPDX-License-Identifier: MIT
// Building a picture file from a manifest of PNG frames (orv-tools manpic
// build; the content build uses it for a game's picture sources).
#pragma once

#include <string>

namespace orv::tools {

// 0 on success; otherwise an error was logged and `out` is left as it was.
int BuildManPicFile(const std::string& manifest, const std::string& out);

}  // namespace orv::tools
