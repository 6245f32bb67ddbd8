// SPDX-License-Identifier: MIT
// Class-wide façade over the compression back-end (an LZ4Compress created on
// first use): the pack unpacker and the container operations.
//
//   auto result = std::make_shared<UnpackResult>();
//   co_yield CompressManager::DataReadAndDecompress(bytes, "", result);   // or Coroutines::Start(...)
//   if (result->allWritten()) ... record the pack as unpacked ...
//
// Main thread only.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/packing/CompressBase.h"
#include "engine/core/Routine.h"

namespace orv {

class CompressManager {
 public:
  // The back-end, created on first use.
  static CompressBase& compressBase();
  static std::shared_ptr<CompressBase> compressBasePtr();

  // Resumable task: unpacks the pack data below asavepath (the persistent
  // data folder followed by "/" when empty). When result is given it holds,
  // once the task has ended, what was written (UnpackResult::allWritten).
  static engine::Routine DataReadAndDecompress(std::shared_ptr<const std::vector<uint8_t>> data,
                                               std::string asavepath,
                                               std::shared_ptr<UnpackResult> result = nullptr);
  // Entries unpacked / entries of the pack in progress; 0 without one.
  static float decompressProgress();
  // The result of the last pack that ended (also for DataReadAndDeCompressTest).
  static const UnpackResult& lastUnpackResult();
  // The same unpacking at once. Throws "Decompress Error : <name>" for an
  // entry that does not decompress, "ReadInfos Info Error" for a header that
  // does not fit.
  static UnpackResult DataReadAndDeCompressTest(std::span<const uint8_t> data, const std::string& savePath);

  static bool Compress(const std::string& openPath, const std::string& savePath);
  static bool Compress(std::span<const uint8_t> data, const std::string& savePath);
  static std::vector<uint8_t> Decompress(std::span<const uint8_t> data);
  static engine::Routine Decompress(std::shared_ptr<const std::vector<uint8_t>> data, std::string savePath);
  static engine::Routine Decompress(std::string openPath, std::string savePath);
  static bool DecompressCheck(std::span<const uint8_t> data, const std::string& savePath);

  // Drops the back-end (its buffers, header, records, streams); the next use
  // creates a fresh one. A task still running keeps the old one until it ends.
  static void Dispose();

 private:
  static inline std::shared_ptr<CompressBase> m_compressBase;
};

}  // namespace orv
