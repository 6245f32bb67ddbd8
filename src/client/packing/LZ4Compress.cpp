// SPDX-License-Identifier: MIT
#include "client/packing/LZ4Compress.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace orv {

// Packs bytes into LZ4 chunk containers and unpacks them, either within one call or spread over
// frames. The immediate operations share reader_, writer_ and out_ and move data through mBuffer,
// so one has to end before the next begins. Compression from a file and from memory meets in
// CompressFrom, which sees its input as a callback. The resumable forms run EnsureBuffers and then
// RunJob, whose own DecompressJob keeps reader and files between steps and borrows mBuffer for the
// length of one step.
LZ4Compress::LZ4Compress() = default;
LZ4Compress::~LZ4Compress() = default;

void LZ4Compress::Dispose() {
  CompressBase::Dispose();
  writer_.reset();
  out_.Abort();
  reader_.Close();
}

engine::LZ4ChunkWriter& LZ4Compress::Writer() {
  if (!writer_) writer_ = std::make_unique<engine::LZ4ChunkWriter>(true, engine::kLZ4BlockSize);
  return *writer_;
}

// read fills the buffer and returns the byte count; 0 ends the input. An input without bytes still
// opens, closes and commits a container.
bool LZ4Compress::CompressFrom(const std::string& saveFilePath, const std::function<size_t(uint8_t*, size_t)>& read) {
  EnsureBuffers();
  try {
    out_.Open(saveFilePath);
    engine::LZ4ChunkWriter& w = Writer();
    w.Open(out_);
    for (size_t n; (n = read(mBuffer.data(), mBuffer.size())) > 0;) w.Write(mBuffer.data(), n);
    w.Close();
    out_.Commit();
    return true;
  } catch (const std::exception& e) {
    mLastError = e.what();
    // writer_ is still null when out_.Open failed before the first compression. Otherwise it is
    // closed before its target is dropped, since the same writer serves the next call.
    if (writer_) writer_->Close();
    out_.Abort();
    return false;
  }
}

bool LZ4Compress::Compress(const std::string& openFilePath, const std::string& saveFilePath) {
  engine::FileSource in;
  try {
    in.Open(openFilePath);
  } catch (const std::exception& e) {
    mLastError = e.what();
    return false;
  }
  return CompressFrom(saveFilePath, [&](uint8_t* dst, size_t n) { return in.Read(dst, n); });
}

bool LZ4Compress::Compress(std::span<const uint8_t> data, const std::string& saveFilePath) {
  size_t pos = 0;
  return CompressFrom(saveFilePath, [&](uint8_t* dst, size_t n) {
    // With a 2,000,000-byte buffer, 4,500,000 bytes arrive as 2,000,000, 2,000,000 and 500,000,
    // then 0 ends the loop.
    const size_t take = std::min(n, data.size() - pos);
    if (take > 0) std::memcpy(dst, data.data() + pos, take);
    pos += take;
    return take;
  });
}

std::vector<uint8_t> LZ4Compress::Decompress(std::span<const uint8_t> data) {
  EnsureBuffers();
  std::vector<uint8_t> out;
  reader_.OpenMemory(data);
  try {
    for (size_t n; (n = reader_.ReadSome(mBuffer.data(), mBuffer.size())) > 0;)
      out.insert(out.end(), mBuffer.data(), mBuffer.data() + n);
  } catch (...) {
    // The reader is a reused member and data belongs to the caller, so it is closed before the
    // error travels on.
    reader_.Close();
    throw;
  }
  reader_.Close();
  return out;
}

bool LZ4Compress::DecompressCheck(std::span<const uint8_t> data, const std::string& saveFilePath) {
  EnsureBuffers();
  try {
    reader_.OpenMemory(data);
    out_.Open(saveFilePath);
    for (size_t n; (n = reader_.ReadSome(mBuffer.data(), mBuffer.size())) > 0;) out_.Write(mBuffer.data(), n);
    reader_.Close();
    out_.Commit();
    return true;
  } catch (const std::exception& e) {
    mLastError = e.what();
    reader_.Close();
    out_.Abort();
    return false;
  }
}

// ---- resumable tasks -------------------------------------------------------

void LZ4Compress::DecompressJob::BeginMemory(std::span<const uint8_t> data, const std::string& saveFilePath) {
  Abort();
  reader_.OpenMemory(data);
  out_.Open(saveFilePath);
  written_ = 0;
  // Set last: if an open above throws, Step keeps returning false instead of reading a
  // half-prepared job.
  open_ = true;
}

void LZ4Compress::DecompressJob::BeginFile(const std::string& openFilePath, const std::string& saveFilePath) {
  Abort();
  file_.Open(openFilePath);
  out_.Open(saveFilePath);
  reader_.OpenFile(file_);
  written_ = 0;
  open_ = true;
}

bool LZ4Compress::DecompressJob::Step(std::span<uint8_t> buffer) {
  if (!open_) return false;
  try {
    if (buffer.empty()) throw std::runtime_error("LZ4 decompression has no work buffer (the back-end was disposed)");
    // The piece is read and written within one step, so nothing in buffer has to survive until the
    // next and several jobs can share it.
    const size_t n = reader_.Read(buffer.data(), buffer.size());
    if (n == 0) {
      // Reader, output, input: closed in this order.
      reader_.Close();
      out_.Commit();
      file_.Close();
      open_ = false;
      return false;
    }
    out_.Write(buffer.data(), n);
    written_ += n;
    return true;
  } catch (...) {
    Abort();
    throw;
  }
}

void LZ4Compress::DecompressJob::Abort() {
  // The reader goes first because in the file form it reads from file_.
  reader_.Close();
  out_.Abort();
  file_.Close();
  open_ = false;
}

namespace {
// Stands in for a null data pointer. It is static because the job keeps a span of it across
// suspensions.
const std::vector<uint8_t>& EmptyBytes() {
  static const std::vector<uint8_t> empty;
  return empty;
}
}  // namespace

// A non-static member: see RMSGlobal.cpp on clang 14.
engine::Routine LZ4Compress::RunJob(std::shared_ptr<LZ4Compress> self, std::shared_ptr<const std::vector<uint8_t>> data,
                                    bool fromFile, std::string openFilePath, std::string saveFilePath) {
  auto job = std::make_unique<DecompressJob>();
  if (!fromFile)
    job->BeginMemory(data ? std::span<const uint8_t>(*data) : std::span<const uint8_t>(EmptyBytes()), saveFilePath);
  else
    job->BeginFile(openFilePath, saveFilePath);
  while (job->Step(self->mBuffer)) co_yield nullptr;
}

engine::Routine LZ4Compress::Decompress(std::shared_ptr<const std::vector<uint8_t>> data, std::string saveFilePath) {
  EnsureBuffers();
  // shared_from_this needs a back-end owned by a shared_ptr. The routine holds that pointer, so
  // mBuffer's owner outlives a reset elsewhere.
  return RunJob(std::static_pointer_cast<LZ4Compress>(shared_from_this()), std::move(data), false, {},
                std::move(saveFilePath));
}

engine::Routine LZ4Compress::Decompress(std::string openFilePath, std::string saveFilePath) {
  EnsureBuffers();
  return RunJob(std::static_pointer_cast<LZ4Compress>(shared_from_this()), nullptr, true, std::move(openFilePath),
                std::move(saveFilePath));
}

}  // namespace orv
