// SPDX-License-Identifier: MIT
// orv-tools zlib compress|decompress IN OUT: a whole file as one zlib
// (RFC 1950) stream, level 9.
#include <filesystem>
#include <memory>

#include "ToolRegistry.h"
#include "client/packing/RMSGlobal.h"
#include "engine/core/Log.h"

namespace {

struct ZlibOptions {
  std::string mode;
  std::string in;
  std::string out;
};

int RunZlib(const ZlibOptions& o) {
  using orv::engine::Log;
  std::error_code ec;
  const auto size = std::filesystem::file_size(o.in, ec);
  orv::tools::Progress bar("zlib " + o.mode, ec ? 0.0 : static_cast<double>(size));
  auto progress = [&bar](uint64_t done) { bar.Set(static_cast<double>(done)); };
  try {
    const bool ok = o.mode == "compress" ? orv::RMSGlobal::CompressFile(o.in, o.out, progress)
                                         : orv::RMSGlobal::DecompressFile(o.in, o.out, progress);
    if (!ok) {
      Log::Error("zlib: cannot " + o.mode + " " + o.in + " (see above)");
      return 1;
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("zlib: ") + e.what());
    return 1;
  }
  return 0;
}

void SetupZlib(CLI::App& app) {
  auto o = std::make_shared<ZlibOptions>();
  auto* cmd = app.add_subcommand("zlib", "Compress or decompress a file as one zlib stream");
  cmd->add_option("MODE", o->mode, "compress or decompress")->required()->check(CLI::IsMember({"compress", "decompress"}));
  cmd->add_option("IN", o->in, "Input file")->required()->check(CLI::ExistingFile);
  cmd->add_option("OUT", o->out, "Output file (replaced only when the work succeeded)")->required();
  cmd->callback([o] { orv::tools::SetExitCode(RunZlib(*o)); });
}

}  // namespace

ORV_TOOL_COMMAND(zlib, SetupZlib)
