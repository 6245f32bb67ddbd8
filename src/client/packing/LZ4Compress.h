// SPDX-License-Identifier: MIT
// The compression back-end: the LZ4 chunk container (high compression,
// 1 MiB blocks) over files and arrays, and the unpacker of CompressBase.
//
// Every copy goes through the 2,000,000-byte work buffer mBuffer. The
// container reader (and, from the first compression on, the writer) belong
// to the back-end and are reused; only the resumable file tasks open a reader
// of their own, since they keep a half-read chunk between frames.
//
// Outputs appear complete or not at all (AtomicFile): a failure keeps what
// the target held before and leaves no temporary file.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/packing/AtomicFile.h"
#include "client/packing/CompressBase.h"
#include "engine/io/FileSource.h"
#include "engine/io/LZ4ChunkReader.h"
#include "engine/io/LZ4ChunkWriter.h"

namespace orv {

class LZ4Compress final : public CompressBase {
 public:
  LZ4Compress();
  ~LZ4Compress() override;

  void Dispose() override;

  // Compresses the file (in pieces of up to 2,000,000 bytes) into a
  // container at saveFilePath. False on any failure (nothing logged; the
  // reason is in lastError()).
  bool Compress(const std::string& openFilePath, const std::string& saveFilePath) override;
  bool Compress(std::span<const uint8_t> data, const std::string& saveFilePath) override;
  // The whole decompressed content. Throws engine::LZ4ChunkError.
  std::vector<uint8_t> Decompress(std::span<const uint8_t> data) override;
  // Decompresses data into saveFilePath in pieces of up to 2,000,000 bytes.
  // False on any failure (reason in lastError()); saveFilePath is then left
  // as it was.
  bool DecompressCheck(std::span<const uint8_t> data, const std::string& saveFilePath) override;
  // Resumable tasks: at most 2,000,000 decompressed bytes written per step.
  // A failure ends the task with the container's error; stopping early
  // removes the unfinished output.
  engine::Routine Decompress(std::shared_ptr<const std::vector<uint8_t>> data, std::string saveFilePath) override;
  engine::Routine Decompress(std::string openFilePath, std::string saveFilePath) override;

  // Pollable form of the resumable tasks.
  class DecompressJob {
   public:
    // [in] data: must outlive the job.
    void BeginMemory(std::span<const uint8_t> data, const std::string& saveFilePath);
    // Throws when the input cannot be opened or the output not created.
    void BeginFile(const std::string& openFilePath, const std::string& saveFilePath);
    // [in] buffer: work area for one step (the back-end's mBuffer).
    // Writes one piece; false once the container is used up (the output is
    // then in place). Throws on failure (the output is dropped).
    bool Step(std::span<uint8_t> buffer);
    void Abort();
    // [Unit: bytes] decompressed bytes written so far.
    uint64_t written() const { return written_; }
    // [Unit: bytes] input file size (file form), for progress bars.
    uint64_t inputSize() const { return file_.isOpen() ? file_.Size() : 0; }
    // [Unit: bytes] input file bytes read so far (file form).
    uint64_t inputRead() const { return file_.position(); }

   private:
    engine::LZ4ChunkReader reader_;
    engine::FileSource file_;
    AtomicFile out_;
    uint64_t written_ = 0;
    bool open_ = false;
  };

 private:
  engine::LZ4ChunkWriter& Writer();
  engine::Routine RunJob(std::shared_ptr<LZ4Compress> self, std::shared_ptr<const std::vector<uint8_t>> data,
                         bool fromFile, std::string openFilePath, std::string saveFilePath);
  bool CompressFrom(const std::string& saveFilePath, const std::function<size_t(uint8_t*, size_t)>& read);

  engine::LZ4ChunkReader reader_;
  std::unique_ptr<engine::LZ4ChunkWriter> writer_;
  AtomicFile out_;
};

}  // namespace orv
