// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>

#include "app/ClientApp.h"

// Turns the command line into a ClientOptions and hands it to RunClient, whose result becomes the
// process exit code. Each option is bound to a field of o, so one left out keeps that field's
// default.
int main(int argc, char** argv) {
  orv::app::ClientOptions o;
  CLI::App app{"orv-client: the game client"};
  // A path that does not exist is refused during parsing; without the option the string stays
  // empty and RunClient loads no settings file.
  app.add_option("--settings", o.settingsFile, "settings file (JSON): hosts, keys, folders")->check(CLI::ExistingFile);
  app.add_option("--data", o.dataDir, "persistent data folder (overrides the settings file)");
  app.add_option("--streaming", o.streamingDir, "streaming assets folder (overrides the settings file)");
  app.add_option("--cache", o.cacheDir, "temporary cache folder (overrides the settings file)");
  app.add_flag("--headless", o.headless, "draw off-screen, without a window");
  app.add_option("--frames", o.frames, "stop after this many frames");
  app.add_option("--screenshot", o.screenshot, "write the last frame to this PNG file on exit");
  app.add_option("--width", o.width, "screen width in pixels")->check(CLI::Range(16, 8192));
  app.add_option("--height", o.height, "screen height in pixels")->check(CLI::Range(16, 8192));
  app.add_option("--log-file", o.logFile, "also write the log to this file");
  app.add_option("--emit-lua-api", o.emitLuaApi, "write Lua language-server annotations of the script API to FILE and exit");
  app.add_option("--emit-api-docs", o.emitApiDocs, "write the script API reference pages into DIR and exit");
  app.add_flag("--dev-lua-host", o.devLuaHost,
               "developer run: start the Lua host on the packaged scripts (<streaming>/Lua) and call the main "
               "module's Initialize and Update, skipping the version check and the update");
  // With 2, the counter reads 2, 1, 0 on successive updates in HotfixRunning and the third one
  // quits; 0 quits on the first, and a negative value adds no counter.
  app.add_option("--exit-after-boot", o.exitAfterBoot,
                 "quit this many frames after the boot stages reached HotfixRunning");
  app.add_option("--exit-on-log", o.exitOnLog,
                 "quit after the frame in which a log line containing TEXT was written (a script's marker)");
  app.add_option("--input", o.inputFile,
                 "play pointer, text and key input from this file, as if a player sat at the window "
                 "(docs/formats/input.md); a malformed file stops the client before it starts");
  app.add_flag("--manual-clock", o.manualClock,
               "every frame advances game and real time by exactly 1/30 s, however long it took (repeatable runs)");
  // The macro returns from main itself on a parse error or a help request, so RunClient sees only
  // options that passed their checks.
  CLI11_PARSE(app, argc, argv);
  return orv::app::RunClient(o);
}
