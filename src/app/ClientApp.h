// SPDX-License-Identifier: MIT
// orv-client: reads the settings file, sets up the folders, creates the engine
// with a window (or headless), builds the first scene and runs it.
#pragma once

#include <string>

namespace orv::app {

struct ClientOptions {
  std::string settingsFile;
  std::string dataDir, streamingDir, cacheDir;
  bool headless = false;
  int frames = -1;  // < 0: until the window is closed or the game quits
  std::string screenshot;
  int width = 800, height = 600;
  std::string logFile;
  std::string emitLuaApi;   // write the script API annotations here and exit
  std::string emitApiDocs;  // write the script API reference pages into this folder and exit
  bool devLuaHost = false;  // run the packaged scripts directly, without the boot stages
  int exitAfterBoot = -1;   // >= 0: quit this many frames after the boot reached HotfixRunning
  std::string exitOnLog;    // not empty: quit after the frame that logged a line containing it
  std::string inputFile;    // not empty: play this input file (docs/formats/input.md)
  bool manualClock = false; // every frame advances time by exactly 1/30 s
};

// Returns the process exit code.
int RunClient(const ClientOptions& options);

}  // namespace orv::app
