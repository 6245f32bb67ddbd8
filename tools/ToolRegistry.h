// SPDX-License-Identifier: MIT
// orv-tools sub-commands register themselves here, one file each:
//
//   static void SetupCrc(CLI::App& app) {
//     auto* cmd = app.add_subcommand("crc", "CRC-32 of a file");
//     ...
//     cmd->callback([=] { orv::tools::SetExitCode(RunCrc(...)); });
//   }
//   ORV_TOOL_COMMAND(crc, SetupCrc)
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace orv::tools {

struct ToolCommand {
  std::string name;
  std::function<void(CLI::App&)> setup;
};

std::vector<ToolCommand>& Commands();
void SetExitCode(int code);
int ExitCode();

// A progress bar on stderr when it is a terminal; silent otherwise.
class Progress {
 public:
  Progress(std::string label, double total);
  ~Progress();
  void Set(double done);

 private:
  std::string label_;
  double total_;
  bool tty_;
  int lastShown_ = -1;
};

}  // namespace orv::tools

#define ORV_TOOL_CONCAT2(a, b) a##b
#define ORV_TOOL_CONCAT(a, b) ORV_TOOL_CONCAT2(a, b)
#define ORV_TOOL_COMMAND(name, setup)                                                      \
  static const bool ORV_TOOL_CONCAT(orv_tool_registered_, name) = [] {                   \
    ::orv::tools::Commands().push_back({#name, setup});                                   \
    return true;                                                                           \
  }();
