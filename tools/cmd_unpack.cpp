// SPDX-License-Identifier: MIT
// orv-tools unpack PACK.zfp DIR: writes every entry of a pack below DIR, the
// way the client unpacks a downloaded pack (same name checks, same
// all-or-nothing files), without frames in between.
#include <filesystem>
#include <memory>

#include "ToolRegistry.h"
#include "client/packing/CompressManager.h"
#include "engine/io/FileSource.h"
#include "engine/core/Log.h"

namespace {

// Reads a whole pack into memory, then drives the client's unpacker over it step by step.
// SetupUnpack fills UnpackOptions from the command line, and RunUnpack does the work and returns
// the exit code. That code is 2 when the pack cannot be read or the folder cannot be made, and 1
// when unpacking itself fails or leaves entries unwritten.
struct UnpackOptions {
  std::string pack;
  std::string dir;
};

int RunUnpack(const UnpackOptions& o) {
  using orv::engine::Log;
  std::vector<uint8_t> data;
  try {
    orv::engine::FileSource in(o.pack);
    data.resize(static_cast<size_t>(in.Size()));
    if (!in.ReadFull(data.data(), data.size())) throw std::runtime_error("cannot read " + o.pack);
  } catch (const std::exception& e) {
    Log::Error(std::string("unpack: ") + e.what());
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(o.dir, ec);
  if (ec) {
    Log::Error("unpack: cannot create " + o.dir + ": " + ec.message());
    return 2;
  }
  std::string dir = o.dir;
  // The folder goes to the unpacker with a closing slash: "out" becomes "out/", while "out/" stays
  // as it is.
  if (dir.back() != '/') dir += '/';

  orv::CompressBase& unpacker = orv::CompressManager::compressBase();
  orv::UnpackResult r;
  try {
    // The bar lives only inside the try block, so its closing newline is printed before the
    // summary or an error message.
    orv::tools::Progress bar("unpack", 1.0);
    unpacker.BeginUnpack(data, dir);
    while (unpacker.StepUnpack()) bar.Set(unpacker.decompressProgress());
    r = unpacker.EndUnpack();
  } catch (const std::exception& e) {
    // The unpacker is reached by reference and outlives this call, so a run that threw is ended
    // too; its result is dropped.
    unpacker.EndUnpack();
    Log::Error("unpack: " + o.pack + ": " + e.what());
    return 1;
  }
  // Checked before the summary, since the entry counts mean nothing without a header.
  if (!r.headerRead) {
    Log::Error("unpack: " + o.pack + " is shorter than its header");
    return 1;
  }
  std::printf("%d of %d entries written to %s\n", r.writtenCount, r.entryCount, dir.c_str());
  if (!r.allWritten()) {
    for (const auto& f : r.failures)
      Log::Error("unpack: " + orv::CompressBase::EscapeForLog(f.entry) + ": " + f.reason);
    return 1;
  }
  return 0;
}

void SetupUnpack(CLI::App& app) {
  auto o = std::make_shared<UnpackOptions>();
  auto* cmd = app.add_subcommand("unpack", "Unpack a .zfp file pack into a folder");
  cmd->add_option("PACK", o->pack, "The .zfp pack")->required();
  cmd->add_option("DIR", o->dir, "Folder to write the entries below (created when missing)")->required();
  cmd->callback([o] { orv::tools::SetExitCode(RunUnpack(*o)); });
}

}  // namespace

ORV_TOOL_COMMAND(unpack, SetupUnpack)
