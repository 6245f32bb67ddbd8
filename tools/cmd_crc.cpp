// SPDX-License-Identifier: MIT
// orv-tools crc FILE: prints the CRC-32 (zlib's) of a file as a decimal number.
#include <memory>

#include "ToolRegistry.h"
#include "client/packing/RMSGlobal.h"
#include "engine/core/Log.h"

namespace {

int RunCrc(const std::string& file) {
  try {
    std::printf("%lld\n", static_cast<long long>(orv::RMSGlobal::GetFileCRC(file)));
    return 0;
  } catch (const std::exception& e) {
    orv::engine::Log::Error(std::string("crc: ") + e.what());
    return 1;
  }
}

void SetupCrc(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  auto* cmd = app.add_subcommand("crc", "CRC-32 of a file, in decimal");
  cmd->add_option("FILE", *file, "The file")->required();
  cmd->callback([file] { orv::tools::SetExitCode(RunCrc(*file)); });
}

}  // namespace

ORV_TOOL_COMMAND(crc, SetupCrc)
