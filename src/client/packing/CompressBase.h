// SPDX-License-Identifier: MIT
// The unpacker of file packs, and the interface of the compression back-end
// behind CompressManager (LZ4Compress implements the compression slots).
//
// Unpacking one pack is pollable work:
//   BeginUnpack(data, savePath)   reads the header
//   while (StepUnpack()) {...}    unpacks entries; each true is a yield point
//   EndUnpack()                   readies the back-end for the next pack and
//                                 returns what was written
// DataReadAndDeCompress wraps it in a routine (one frame per yield point);
// the synchronous *Test variants run it without yielding.
//
// Yield points: after the first entry; after every later entry once more than
// cReturnInterval ms of the engine clock went by since the last yield; and
// once after the last entry.
//
// Pack entries come from downloaded files. Before anything is written:
//   - a name that is empty, absolute, holds a backslash, a NUL or a ".."
//     component is refused: an error line names it, its data is skipped and
//     unpacking goes on with the next entry;
//   - every entry is decompressed into "<target>.orvtmp" beside the target,
//     which is renamed over the target only when the container decoded
//     completely. On failure the temporary file is removed, the target keeps
//     what it held, and "Decompress Error : <name>" is logged.
// UnpackResult tells afterwards whether every entry of the pack was written;
// the update pipeline records a pack as unpacked only when allWritten().
//
// One pack at a time per back-end; the buffers (the 20480-byte header
// buffer, the 2,000,000-byte work buffer, the container's block buffer) are
// allocated once and reused.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/packing/ZPackHeader.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace orv {

// One entry that was not written, and why.
struct UnpackFailure {
  std::string entry;   // the name as stored in the pack
  std::string reason;  // "unsafe name", "truncated", or the decoder's / file system's message
};

// What one pack's unpacking wrote.
struct UnpackResult {
  bool headerRead = false;   // the header was complete and parsed
  int32_t entryCount = 0;    // entries listed in the header
  int32_t writtenCount = 0;  // entries decompressed and put in place
  std::vector<UnpackFailure> failures;
  // True only when the header was read and every entry listed in it was
  // written (a short, truncated or partly corrupt pack gives false).
  bool allWritten() const { return headerRead && writtenCount == entryCount && failures.empty(); }
};

class CompressBase : public std::enable_shared_from_this<CompressBase> {
 public:
  static constexpr int32_t HEAD_INFO_BUFFER_SIZE = 20480;  // [Unit: bytes] the pack header limit
  static constexpr int32_t BUFFER_SIZE = 2000000;          // [Unit: bytes] the work buffer
  static constexpr const char* RESOURCES_LIST_FILENAME = "ResourceList";
  static constexpr const char* RESOURCES_EXTENSION = "";
  static constexpr const char* TXT_FORMAT = ".txt";
  // [Unit: milliseconds of the engine clock] work after which the resumable
  // unpacker yields a frame.
  static inline int32_t cReturnInterval = 200;

  CompressBase();
  virtual ~CompressBase();
  CompressBase(const CompressBase&) = delete;
  CompressBase& operator=(const CompressBase&) = delete;

  // Drops the buffers, the header and the records (the next use allocates
  // them again).
  virtual void Dispose();
  // mHeadInfoSize, mfrcvsz and mDecompressCount to 0: ready for a new pack.
  virtual void Clear();

  // ---- pollable unpacking ---------------------------------------------------
  // [in] data: the whole pack; must outlive the unpacking.
  // [in] aSavepath: folder prefix of the targets (with its trailing "/");
  //      empty: the persistent data folder followed by "/".
  // Throws std::runtime_error "ReadInfos Info Error" when no header fits the
  // 20480-byte buffer, or the header's own error when it is corrupt. A pack
  // shorter than its header unpacks nothing (StepUnpack returns false).
  void BeginUnpack(std::span<const uint8_t> data, std::string_view aSavepath);
  // Unpacks entries up to the next yield point. True: call again (next
  // frame). False: done. With strict set (the *Test variants) an entry that
  // fails to decompress throws "Decompress Error : <name>".
  bool StepUnpack(bool strict = false);
  // Clear(), and the result of the pack. Safe to call more than once.
  UnpackResult EndUnpack();
  bool unpacking() const { return phase_ != Phase::Idle; }
  // Entries unpacked so far / entries of the pack; 0 without a pack.
  float decompressProgress() const;
  // The result of the last pack that ended.
  const UnpackResult& lastResult() const { return lastResult_; }

  // Resumable task over the pollable form. The task keeps the back-end and
  // data alive until it ends; ending early (stop, failure) still readies the
  // back-end for the next pack. When result is given it receives the
  // UnpackResult as the task ends.
  virtual engine::Routine DataReadAndDeCompress(std::shared_ptr<const std::vector<uint8_t>> downloadData,
                                                std::string aSavepath,
                                                std::shared_ptr<UnpackResult> result = nullptr);
  // Synchronous variants: the same work without yielding; an entry that
  // fails to decompress throws "Decompress Error : <name>".
  // ReadInfoTest: the header at data[off, off + len) and the entries after it.
  virtual UnpackResult ReadInfoTest(std::span<const uint8_t> data, int64_t off, int64_t len,
                                    std::string_view aSavepath);
  // ReadFileTest: the entries of the header read before (mZFileInfoAy) from
  // data[off, off + len). An empty aSavepath means the development output
  // folder (the data folder without "Assets", then "BasePackageOut/STANDALONE/cc/").
  virtual UnpackResult ReadFileTest(std::span<const uint8_t> data, int64_t off, int64_t len,
                                    std::string_view aSavepath);
  virtual UnpackResult DataReadAndDeCompressTest(std::span<const uint8_t> data, std::string_view aSavepath);

  // ---- compression slots (LZ4Compress) ------------------------------------
  virtual bool Compress(const std::string& openFilePath, const std::string& saveFilePath) = 0;
  virtual bool Compress(std::span<const uint8_t> data, const std::string& saveFilePath) = 0;
  virtual std::vector<uint8_t> Decompress(std::span<const uint8_t> data) = 0;
  virtual bool DecompressCheck(std::span<const uint8_t> data, const std::string& saveFilePath) = 0;
  virtual engine::Routine Decompress(std::shared_ptr<const std::vector<uint8_t>> data, std::string saveFilePath) = 0;
  virtual engine::Routine Decompress(std::string openFilePath, std::string saveFilePath) = 0;

  // Why the last DecompressCheck / Compress returned false.
  const std::string& lastError() const { return mLastError; }

  // True for a relative pack entry name that stays inside its folder:
  // non-empty, not starting with "/", no backslash, no NUL, no ".." component.
  static bool IsSafeEntryName(std::string_view name);
  // The name with control characters and bytes >= 0x7F outside valid UTF-8
  // written as \xNN, for log lines.
  static std::string EscapeForLog(std::string_view name);

  // State of the pack in progress (read by tests and tools).
  int32_t mDecompressCount = 0;
  std::vector<uint8_t> mHeadInfoBuffer;
  std::vector<uint8_t> mBuffer;
  int32_t mHeadInfoSize = 0;
  int32_t mfrcvsz = 0;
  std::string mExtension;
  std::string SavePath;
  ZPackHeader mZPackHeader;
  std::vector<ZFileInfo> mZFileInfoAy;
  engine::Stopwatch sw;

 protected:
  void EnsureBuffers();
  std::string mLastError;

 private:
  enum class Phase { Idle, Entries, FinalYield, Done };
  void StartEntries(std::span<const uint8_t> data, size_t pos, std::string_view savePath);
  // Unpacks entry i; false when the pack ends there (truncated).
  bool UnpackEntry(size_t i, bool strict);
  void Fail(const ZFileInfo& info, std::string reason);
  bool EnsureFolder(const std::string& target, const ZFileInfo& info);
  // The routine of DataReadAndDeCompress (self keeps the back-end alive).
  engine::Routine UnpackTask(std::shared_ptr<CompressBase> self, std::shared_ptr<const std::vector<uint8_t>> data,
                             std::string savePath, std::shared_ptr<UnpackResult> result);

  Phase phase_ = Phase::Idle;
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  size_t entry_ = 0;
  std::string savePath_;
  std::string target_;
  std::string lastFolder_;
  UnpackResult result_;
  UnpackResult lastResult_;
};

}  // namespace orv
