// SPDX-License-Identifier: MIT
// Copies the script files that ship inside the application package (listed
// in "LuaScriptPathList.txt" of the streaming-assets folder) to the
// persistent folder "Lua", still enciphered, then calls back. No client path
// calls it; it is there for builds that want the packaged scripts in place.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace orv {

class LuaLocalizer {
 public:
  static std::string LuaFileListPath;
  static std::string LuaPersistentDataPath;
  static std::vector<std::string> LuaFilePathList;

  // Deletes the target folder when it exists, then copies over several
  // frames (a routine) and calls iCallback after the last file.
  static void CopyLuaFilesToPersistent(std::function<void()> iCallback);

 private:
  static engine::Routine ReadList();
  static engine::Routine CopyAll(std::function<void()> iCallback);
  static engine::Routine CopyOne(std::string source);
};

}  // namespace orv
