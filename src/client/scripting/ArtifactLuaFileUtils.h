// SPDX-License-Identifier: MIT
// The script loader of the client: every script file the Lua runtime asks
// for (require, loadfile, dofile, the main file) is read from storage and
// deciphered here before the runtime sees it. Creating one makes it the
// loader the runtime uses.
#pragma once

#include <optional>
#include <string>

#include "luabind/FileLoader.h"

namespace orv {

class ArtifactLuaFileUtils : public lua::FileLoader {
 public:
  // The deciphered bytes of one script file ("Logic/LuaArtifact" or
  // "Logic/LuaArtifact.lua"), or nothing when it is not found, cannot be
  // read or does not decipher (the cipher logs why).
  std::optional<std::string> ReadFile(const std::string& fileName) override;
};

}  // namespace orv
