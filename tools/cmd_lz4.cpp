// SPDX-License-Identifier: MIT
// orv-tools lz4 compress|decompress IN OUT: the LZ4 chunk container of the
// pack entries (high compression, 1 MiB blocks; docs/formats/lz4-container.md).
#include <memory>

#include "ToolRegistry.h"
#include "client/packing/CompressManager.h"
#include "client/packing/LZ4Compress.h"
#include "engine/core/Log.h"

namespace {

struct Lz4Options {
  std::string mode;
  std::string in;
  std::string out;
};

int RunLz4(const Lz4Options& o) {
  using orv::engine::Log;
  // The cast gives access to lastError() and mBuffer, and it is unchecked: it holds only while
  // compressBase() returns an LZ4Compress.
  auto& backend = static_cast<orv::LZ4Compress&>(orv::CompressManager::compressBase());
  if (o.mode == "compress") {
    if (!backend.Compress(o.in, o.out)) {
      Log::Error("lz4: cannot compress " + o.in + ": " + backend.lastError());
      return 1;
    }
    return 0;
  }
  // The two directions report failure differently: Compress returns false and leaves a text in
  // lastError(), while the job's exceptions are caught here. Both end as exit code 1.
  orv::LZ4Compress::DecompressJob job;
  try {
    job.BeginFile(o.in, o.out);
    // The bar counts input bytes, since inputSize() is its full scale and inputRead() its
    // position. It is created after BeginFile, which is given the file to measure.
    orv::tools::Progress bar("lz4 decompress", static_cast<double>(job.inputSize()));
    while (job.Step(backend.mBuffer)) bar.Set(static_cast<double>(job.inputRead()));
  } catch (const std::exception& e) {
    Log::Error("lz4: cannot decompress " + o.in + ": " + e.what());
    return 1;
  }
  return 0;
}

void SetupLz4(CLI::App& app) {
  // Shared with the callback, which runs after this function has returned.
  auto o = std::make_shared<Lz4Options>();
  auto* cmd = app.add_subcommand("lz4", "Compress a file into, or decompress it from, the LZ4 chunk container");
  cmd->add_option("MODE", o->mode, "compress or decompress")->required()->check(CLI::IsMember({"compress", "decompress"}));
  cmd->add_option("IN", o->in, "Input file")->required()->check(CLI::ExistingFile);
  cmd->add_option("OUT", o->out, "Output file (replaced only when the work succeeded)")->required();
  cmd->callback([o] { orv::tools::SetExitCode(RunLz4(*o)); });
}

}  // namespace

ORV_TOOL_COMMAND(lz4, SetupLz4)
