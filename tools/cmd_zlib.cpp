// SPDX-License-Identifier: MIT
// orv-tools zlib compress|decompress IN OUT: a whole file as one zlib
// (RFC 1950) stream, level 9.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ToolRegistry.h"
#include "client/packing/AtomicFile.h"
#include "client/packing/RMSGlobal.h"
#include "engine/core/Log.h"

namespace {

// Decompression for the tool: the same stream as RMSGlobal::DecompressFile
// (bytes after the end of the zlib stream are ignored, the output replaces
// OUT only when the whole stream was read), through 1 MiB buffers instead of
// the client's 2 KiB ones, which cost a fifth of the time on large files.
bool DecompressLarge(const std::string& inPath, const std::string& outPath,
                     const std::function<void(uint64_t)>& progress) {
  using orv::engine::Log;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(inPath.c_str(), "rb"), &std::fclose);
  // Failures up to the start of zlib are thrown to RunZlib; later ones are logged here and
  // returned as false.
  if (!in) throw std::runtime_error("cannot open " + inPath);
  orv::AtomicFile out(outPath);
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw std::runtime_error("zlib initialisation failed");
  constexpr size_t kChunk = 1u << 20;
  std::vector<uint8_t> inBuf(kChunk), outBuf(kChunk);
  uint64_t done = 0;
  int rc = Z_OK;
  bool ok = true;
  std::string error;
  try {
    // The outer loop reads compressed chunks and the inner one drains each of them. Only the end
    // marker of the stream ends the work successfully, not the end of the file.
    while (rc != Z_STREAM_END) {
      const size_t n = std::fread(inBuf.data(), 1, inBuf.size(), in.get());
      // No more input before the stream has ended is an error, so an empty file is reported as
      // truncated.
      if (n == 0) {
        error = std::ferror(in.get()) ? "cannot read " + inPath : "the zlib data is truncated";
        ok = false;
        break;
      }
      // Counts compressed bytes, to match the input file size that RunZlib uses as the bar's
      // total.
      done += n;
      zs.next_in = inBuf.data();
      zs.avail_in = static_cast<uInt>(n);
      // One chunk can expand to many output buffers: 1 MiB that grows to 5 MiB needs at least five
      // turns.
      while (zs.avail_in > 0 && rc != Z_STREAM_END) {
        zs.next_out = outBuf.data();
        zs.avail_out = static_cast<uInt>(outBuf.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        // Z_BUF_ERROR only means that this call could make no progress, so it is not treated as
        // corruption. A stream that asks for a preset dictionary does fail here.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
          error = std::string("the zlib data is corrupt: ") + (zs.msg ? zs.msg : zError(rc));
          ok = false;
          break;
        }
        // inflate lowers avail_out by what it produced: with 48576 of 1048576 bytes left over,
        // 1000000 are written.
        out.Write(outBuf.data(), outBuf.size() - zs.avail_out);
      }
      // The break above left only the inner loop.
      if (!ok) break;
      if (progress) progress(done);
    }
    // Inside the try block, so that an exception from the commit also ends in the abort below.
    if (ok) out.Commit();
  } catch (const std::exception& e) {
    error = e.what();
    ok = false;
  }
  // Exceptions from the loop were caught above, so the zlib state is released on success and
  // failure alike.
  inflateEnd(&zs);
  if (!ok) {
    out.Abort();
    Log::Exception(std::string("DecompressFile: ") + error);
  }
  return ok;
}

struct ZlibOptions {
  std::string mode;
  std::string in;
  std::string out;
};

int RunZlib(const ZlibOptions& o) {
  using orv::engine::Log;
  std::error_code ec;
  const auto size = std::filesystem::file_size(o.in, ec);
  // If the size cannot be read the total is 0, and Progress::Set then draws nothing.
  orv::tools::Progress bar("zlib " + o.mode, ec ? 0.0 : static_cast<double>(size));
  auto progress = [&bar](uint64_t done) { bar.Set(static_cast<double>(done)); };
  try {
    const bool ok = o.mode == "compress" ? orv::RMSGlobal::CompressFile(o.in, o.out, progress)
                                         : DecompressLarge(o.in, o.out, progress);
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
  // The check matters to RunZlib, which takes any mode other than "compress" as decompression.
  cmd->add_option("MODE", o->mode, "compress or decompress")->required()->check(CLI::IsMember({"compress", "decompress"}));
  cmd->add_option("IN", o->in, "Input file")->required()->check(CLI::ExistingFile);
  cmd->add_option("OUT", o->out, "Output file (replaced only when the work succeeded)")->required();
  cmd->callback([o] { orv::tools::SetExitCode(RunZlib(*o)); });
}

}  // namespace

ORV_TOOL_COMMAND(zlib, SetupZlib)
