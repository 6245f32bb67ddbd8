// SPDX-License-Identifier: MIT
#include "client/packing/RMSGlobal.h"

#include <fmt/format.h>

#include <array>
#include <fstream>
#include <stdexcept>

#include "client/core/ProjectSetting.h"
#include "client/packing/AtomicFile.h"
#include "client/packing/CRC.h"
#include "engine/io/FileSource.h"
#include "engine/io/Stream.h"
#include "client/packing/ZOutputStream.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"

namespace orv {

using engine::Application;
using engine::Log;

namespace {
// Builds the client's resource paths and URLs and runs its shared checksum, stream-copy and zlib
// helpers. File compression and decompression are one loop, ZlibFileToFile, which differs by the
// stream mode. The stream copies share CopyChunks, with a hook that can adjust the output before
// each write. DecompressToFile spreads inflation over frames through a job that feeds a
// ZOutputStream writing into an AtomicFile. In both file paths the zlib stream has to be finished
// before the file is committed, and destroyed before the file it writes to.
constexpr size_t kCopyChunk = 2048;

const std::vector<uint8_t>& EmptyBytes() {
  static const std::vector<uint8_t> empty;
  return empty;
}

// Adds the separator just when it is needed: "a" and "a/" with "b" both give "a/b", while an empty
// folder gives "b" without a leading slash.
std::string Join(const std::string& folder, std::string_view name) {
  std::string p = folder;
  if (!p.empty() && p.back() != '/') p += '/';
  p += name;
  return p;
}

// The result ends with "/", so callers append a relative path directly.
std::string ServerBase(const std::string& host) {
  return std::string("https://") + host + "/" + ProjectSetting::ProjectName + "/";
}

std::ifstream OpenInput(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return in;
}

// Copies input through a zlib stream into a temporary file beside outFile
// and puts it in place. Opening failures throw; copy failures are logged.
bool ZlibFileToFile(const std::string& inFile, const std::string& outFile, ZOutputStream::Mode mode,
                    const RMSGlobal::ProgressFn& progress) {
  // Opened before the output is set up, so a missing input throws before there is a temporary
  // file.
  std::ifstream in = OpenInput(inFile);
  AtomicFile out(outFile);
  try {
    // Declared inside the try block so that unwinding destroys it before the handler aborts out,
    // which it writes to. Level 9 matters for compression.
    ZOutputStream z(out, mode, 9);
    std::array<char, kCopyChunk> buf{};
    uint64_t done = 0;
    for (;;) {
      in.read(buf.data(), buf.size());
      // The last, short read sets the stream's fail state but still delivers bytes, so the count
      // decides and not the stream. 5000 bytes come as 2048, 2048 and 904, then 0.
      const std::streamsize n = in.gcount();
      if (n <= 0) break;
      z.write(buf.data(), n);
      done += static_cast<uint64_t>(n);
      // Full chunks make done a multiple of 2048, so the remainder drops below 2048 once per MiB,
      // every 512 chunks. This spares the callback a call per chunk.
      if (progress && (done % (1u << 20)) < kCopyChunk) progress(done);
    }
    // A read error ends the loop just as the end of the file does. Without this test a cut-off
    // copy would be committed.
    if (in.bad()) throw std::runtime_error("cannot read " + inFile);
    z.Finish();
    out.Commit();
    if (progress) progress(done);
    return true;
  } catch (const std::exception& e) {
    Log::Exception(e);
    out.Abort();
    return false;
  }
}
}  // namespace

std::string RMSGlobal::HTTP_PATH() { return ServerBase(ProjectSetting::Project_FTP_Address()); }
std::string RMSGlobal::Upload_PATH() { return ServerBase(ProjectSetting::Project_Upload_Address()); }

// Returns a reference to the one stored string, so a caller can replace the path for everyone
// after it.
std::string& RMSGlobal::STREAMINGASSETS_LUA_PATH() {
  static std::string path = Application::streamingAssetsPath() + "/Lua";
  return path;
}

std::string RMSGlobal::GetLocalFilePath(std::string_view assetName) {
  return Join(Application::persistentDataPath(), assetName);
}
std::string RMSGlobal::GetResourceLocalPath(std::string_view assetName) { return GetLocalFilePath(assetName); }
std::string RMSGlobal::GetAssetPath(std::string_view assetName, bool) { return GetResourceLocalPath(assetName); }
std::string RMSGlobal::GetAssetUrl(std::string_view assetName) { return "file://" + GetAssetPath(assetName); }
std::string RMSGlobal::GetStreamingFilePath(std::string_view assetName) {
  return Join(Application::streamingAssetsPath(), assetName);
}

std::string RMSGlobal::GetUseAssetFilePath(std::string_view assetName) {
  std::string data = Application::dataPath();
  // Removes each "Assets" (6 characters), wherever it stands: "/work/Client/Assets" becomes
  // "/work/Client/". The search restarts from the front, so a match formed by joining the remains
  // goes too.
  for (size_t at; (at = data.find("Assets")) != std::string::npos;) data.erase(at, 6);
  return data + "BundleOutPut/AssetsBundles_ANDROID//" + std::string(assetName);
}

std::string RMSGlobal::FixPath(std::string_view assetName) { return std::string(assetName); }

std::string RMSGlobal::GetServerUrl() {
  if (absoluteURL.empty()) return HTTP_PATH();
  // Cuts the page name but keeps the slash: "site/app/index.html" gives "site/app/", ready for a
  // relative path.
  const size_t slash = absoluteURL.rfind('/');
  return slash == std::string::npos ? absoluteURL : absoluteURL.substr(0, slash + 1);
}

std::string RMSGlobal::CacheBuster() { return fmt::format("{}", engine::Time::Now().ToOADate()); }

std::string RMSGlobal::GetResourcePath(std::string_view assetName) {
  return GetServerUrl() + "Android/Resources/" + std::string(assetName) + "?" + CacheBuster();
}

std::string RMSGlobal::GetCommonPath(std::string_view assetName, bool withPlatformText) {
  return GetServerUrl() + (withPlatformText ? "Android/" : "") + std::string(assetName) + "?" + CacheBuster();
}

std::string RMSGlobal::GetMapABDir(std::string_view aABName) { return BUNDLE_MAP_DIR + std::string(aABName); }
std::string RMSGlobal::GetManABDir(std::string_view aABName) { return BUNDLE_MAN_DIR + std::string(aABName); }
std::string RMSGlobal::GetNPCABDir(std::string_view aABName) { return BUNDLE_NPC_DIR + std::string(aABName); }

int64_t RMSGlobal::GetFileCRC(const std::string& filePath) {
  engine::FileSource in(filePath);
  CRC crc;
  // Pieces of 65,536 bytes go through one running CRC, so memory use does not depend on the file
  // size.
  std::vector<uint8_t> buf(1 << 16);
  for (size_t n; (n = in.Read(buf.data(), buf.size())) > 0;) crc.Update(buf.data(), 0, n);
  return static_cast<int64_t>(crc.GetDigest());
}

namespace {
// Runs before the first read, so an unusable end is reported with no input consumed. op names the
// calling function in the message.
void CheckCopyEnds(const engine::Stream& input, const engine::Stream& output, const char* op) {
  if (!input.CanRead()) throw std::runtime_error(std::string(op) + ": the input (" + input.Describe() + ") cannot be read");
  if (!output.CanWrite())
    throw std::runtime_error(std::string(op) + ": the output (" + output.Describe() + ") cannot be written");
}

template <class BeforeWrite>
void CopyChunks(engine::Stream& input, engine::Stream& output, BeforeWrite beforeWrite) {
  std::array<uint8_t, kCopyChunk> buf{};
  for (;;) {
    const int32_t n = input.Read(buf.data(), static_cast<int32_t>(buf.size()));
    if (n <= 0) break;
    // The hook runs when n is known but nothing is written yet, so the output's position is still
    // the start of this piece.
    beforeWrite(n);
    output.Write(buf.data(), n);
  }
  output.Flush();
}
}  // namespace

void RMSGlobal::CopyStream(engine::Stream& input, engine::Stream& output) {
  CheckCopyEnds(input, output, "CopyStream");
  CopyChunks(input, output, [](int32_t) {});
}

void RMSGlobal::CopyStreamMem(engine::Stream& input, engine::Stream& output) {
  CheckCopyEnds(input, output, "CopyStreamMem");
  CopyChunks(input, output, [&output](int32_t n) {
    const int64_t length = output.Length(), position = output.Position();
    const int64_t wanted = position + n + 255;
    // With position 2048 and n 2048, the piece ends at 4096 and wanted is 4351. A length of 4200
    // is raised to 4351; 4000 and 5000 stay as they are.
    if (length >= position + n && length < wanted) output.SetLength(wanted);
  });
}

bool RMSGlobal::CompressFile(const std::string& inFile, const std::string& outFile, const ProgressFn& progress) {
  return ZlibFileToFile(inFile, outFile, ZOutputStream::Mode::Compress, progress);
}

bool RMSGlobal::DecompressFile(const std::string& inFile, const std::string& outFile, const ProgressFn& progress) {
  return ZlibFileToFile(inFile, outFile, ZOutputStream::Mode::Decompress, progress);
}

bool RMSGlobal::DecompressArray(std::span<const uint8_t> inArray, std::span<uint8_t> outArray) {
  size_t written = 0;
  return DecompressArray(inArray, outArray, written);
}

bool RMSGlobal::DecompressArray(std::span<const uint8_t> inArray, std::span<uint8_t> outArray, size_t& written) {
  written = 0;
  // Zeroed, which makes zlib use its default allocators and start without input.
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) {
    Log::Exception(std::string_view("zlib initialisation failed"));
    return false;
  }
  const uint8_t* in = inArray.data();
  size_t inLeft = inArray.size();
  uint8_t* out = outArray.data();
  size_t outLeft = outArray.size();
  int rc = Z_OK;
  // avail_in / avail_out are 32 bits wide: feed in pieces.
  while (rc == Z_OK) {
    // At most 1 GiB is offered per call, so 3 GiB of input takes at least three rounds. The size_t
    // counters keep the true remainder.
    const auto inPiece = static_cast<uInt>(std::min<size_t>(inLeft, 1u << 30));
    const auto outPiece = static_cast<uInt>(std::min<size_t>(outLeft, 1u << 30));
    // zlib may declare next_in without const, but inflate does not write to its input.
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = inPiece;
    zs.next_out = out;
    zs.avail_out = outPiece;
    rc = inflate(&zs, Z_NO_FLUSH);
    const size_t usedIn = inPiece - zs.avail_in, usedOut = outPiece - zs.avail_out;
    in += usedIn;
    inLeft -= usedIn;
    out += usedOut;
    outLeft -= usedOut;
    // A round that neither consumes nor produces would repeat forever, so it is turned into an
    // error that ends the loop.
    if (rc == Z_OK && usedIn == 0 && usedOut == 0) rc = Z_BUF_ERROR;
  }
  inflateEnd(&zs);
  // Set on failure as well: it then counts the bytes inflated before the error.
  written = outArray.size() - outLeft;
  if (rc == Z_STREAM_END) return true;
  if (rc == Z_BUF_ERROR)
    Log::Exception(std::string_view(outLeft == 0 ? "DecompressArray: the output array is too small"
                                                 : "DecompressArray: the zlib data is truncated"));
  else
    Log::Exception(std::string("DecompressArray: the zlib data is corrupt: ") + (zs.msg ? zs.msg : zError(rc)));
  return false;
}

// ---- DecompressToFile ------------------------------------------------------

RMSGlobal::DecompressToFileJob::DecompressToFileJob() = default;
RMSGlobal::DecompressToFileJob::~DecompressToFileJob() { Abort(); }

void RMSGlobal::DecompressToFileJob::Begin(std::span<const uint8_t> data, const std::string& saveFilePath) {
  // Drops unfinished work first, so one job object can be used for several files in turn.
  Abort();
  data_ = data;
  pos_ = 0;
  file_ = std::make_unique<AtomicFile>(saveFilePath);
  // Built after file_, because it keeps writing into that object.
  z_ = std::make_unique<ZOutputStream>(*file_, ZOutputStream::Mode::Decompress);
}

bool RMSGlobal::DecompressToFileJob::Step() {
  if (!file_) return false;
  try {
    // 5000 bytes go in as 2048, 2048 and 904. The fourth call finds n == 0 and completes the file.
    const size_t n = std::min(kSlice, data_.size() - pos_);
    if (n == 0) {
      // Finish comes before Commit, so a truncated stream throws while the target still holds its
      // old content.
      z_->Finish();
      z_.reset();
      file_->Commit();
      file_.reset();
      return false;
    }
    z_->write(reinterpret_cast<const char*>(data_.data() + pos_), static_cast<std::streamsize>(n));
    pos_ += n;
    return true;
  } catch (...) {
    Abort();
    throw;
  }
}

void RMSGlobal::DecompressToFileJob::Abort() {
  // The stream goes before the file it writes to. Both pointers end up null, so a repeated Abort
  // does nothing and Step returns false.
  z_.reset();
  if (file_) file_->Abort();
  file_.reset();
}

// The coroutines of this folder are non-static member functions: clang 14
// with -g and the fuzzer's coverage instrumentation fails to compile free and
// static coroutines ("Cannot represent a difference across sections").
engine::Routine RMSGlobal::DecompressToFileJob::Run([[maybe_unused]] std::shared_ptr<DecompressToFileJob> self,
                                                    std::shared_ptr<const std::vector<uint8_t>> data,
                                                    std::string saveFilePath) {
  // The job stores a plain span, and the data parameter in the coroutine frame keeps the bytes
  // alive between steps. Null data counts as empty input.
  Begin(data ? std::span<const uint8_t>(*data) : std::span<const uint8_t>(EmptyBytes()), saveFilePath);
  while (Step()) co_yield nullptr;
}

engine::Routine RMSGlobal::DecompressToFile(std::shared_ptr<const std::vector<uint8_t>> data,
                                            std::string saveFilePath) {
  auto job = std::make_shared<DecompressToFileJob>();
  // Taken before job is moved into the argument. Afterwards the routine's self parameter owns the
  // job, so it lives as long as the routine.
  DecompressToFileJob* j = job.get();
  return j->Run(std::move(job), std::move(data), std::move(saveFilePath));
}

}  // namespace orv
