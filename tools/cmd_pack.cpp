// SPDX-License-Identifier: MIT
// orv-tools pack SRC [--out DIR] [--skip NAME]...: cuts a bundle output folder
// into ".zfp" packs with their lists (the base-package packer).
#include <filesystem>
#include <memory>

#include "ToolRegistry.h"
#include "client/packing/RMSGlobal.h"
#include "client/packing/RMSPacker.h"
#include "engine/core/Log.h"

namespace {

// Turns one command line into one packing run. SetupPack binds the arguments to a shared
// PackOptions, and its callback passes them to RunPack once parsing has filled them in. The exit
// code is 2 when the source is not a folder, 1 when files or packs failed, and 0 otherwise.
struct PackOptions {
  std::string source;
  std::string out = orv::RMSGlobal::BasePackage_PATH;
  std::vector<std::string> skip;
};

int RunPack(const PackOptions& o) {
  std::error_code ec;
  if (!std::filesystem::is_directory(o.source, ec)) {
    orv::engine::Log::Error("pack: " + o.source + " is not a folder");
    return 2;
  }
  // The handler below reports fractions, so the full bar is 1.0: done 50 of total 200 sets 0.25.
  orv::tools::Progress bar("pack", 1.0);
  orv::RMSPacker::progressHandler = [&bar](const std::string&, int64_t done, int64_t total) {
    if (total > 0) bar.Set(static_cast<double>(done) / static_cast<double>(total));
  };
  const auto r = orv::RMSPacker::PackBasePackage(o.source, o.out, o.skip);
  // The handler holds a reference to the local bar, so a later call through it would reach a
  // destroyed object.
  orv::RMSPacker::progressHandler = nullptr;
  std::printf("%d packs, %d files, %lld bytes written to %s\n", r.packs, r.files, static_cast<long long>(r.bytes),
              o.out.c_str());
  if (r.errors > 0) {
    orv::engine::Log::Error("pack: " + std::to_string(r.errors) + " files or packs failed (see above)");
    return 1;
  }
  return 0;
}

void SetupPack(CLI::App& app) {
  // Parsing happens after this function returns; the callback's copy of the pointer keeps the
  // bound fields alive until then.
  auto o = std::make_shared<PackOptions>();
  auto* cmd = app.add_subcommand("pack", "Pack a bundle output folder into .zfp file packs and their lists");
  cmd->add_option("SRC", o->source, "Folder to pack: each top-level folder F becomes F001.zfp, F002.zfp, ...")
      ->required();
  cmd->add_option("--out", o->out, "Output folder")->capture_default_str();
  cmd->add_option("--skip", o->skip, "Name of a top-level folder to leave out (repeatable)");
  cmd->callback([o] { orv::tools::SetExitCode(RunPack(*o)); });
}

}  // namespace

ORV_TOOL_COMMAND(pack, SetupPack)
