// SPDX-License-Identifier: MIT
// orv-tools: the content and developer tools in one executable.
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "ToolRegistry.h"
#include "engine/core/Log.h"

namespace orv::tools {

// Holds the command registry, exit code and progress bar that the tools share, and runs the chosen
// subcommand. The registry is built on the first call to Commands, so it can be filled before main
// starts. main sorts it, lets each entry set up its subcommand and then parses; callbacks leave
// their result through SetExitCode for main to return.
std::vector<ToolCommand>& Commands() {
  static std::vector<ToolCommand> commands;
  return commands;
}

namespace {
int g_exitCode = 0;
}
void SetExitCode(int code) { g_exitCode = code; }
int ExitCode() { return g_exitCode; }

Progress::Progress(std::string label, double total)
    : label_(std::move(label)), total_(total), tty_(isatty(fileno(stderr)) != 0) {}

Progress::~Progress() {
  if (tty_ && lastShown_ >= 0) std::fputc('\n', stderr);
}

void Progress::Set(double done) {
  if (!tty_ || total_ <= 0) return;
  const int pct = static_cast<int>(std::clamp(done / total_, 0.0, 1.0) * 100.0);
  // Redraws only when the whole percentage changes, however often a tool reports.
  if (pct == lastShown_) return;
  lastShown_ = pct;
  // Integer division rounds down: 45 percent gives 13 marks and 17 blanks.
  const int width = 30, filled = pct * width / 100;
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled, "##############################",
               width - filled, "", pct);
  std::fflush(stderr);
}

}  // namespace orv::tools

int main(int argc, char** argv) {
  CLI::App app{"orv-tools: packing, unpacking, compression, ciphers, content and developer servers"};
  app.require_subcommand(1);
  auto& commands = orv::tools::Commands();
  std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (auto& c : commands) c.setup(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help also arrives as a ParseError; exit prints the fitting text and supplies
    // the code.
    return app.exit(e);
  } catch (const std::exception& e) {
    orv::engine::Log::Error(e.what());
    return 1;
  }
  return orv::tools::ExitCode();
}
