// SPDX-License-Identifier: MIT
#include "client/packing/CompressManager.h"

#include "client/packing/LZ4Compress.h"

namespace orv {

std::shared_ptr<CompressBase> CompressManager::compressBasePtr() {
  if (!m_compressBase) m_compressBase = std::make_shared<LZ4Compress>();
  return m_compressBase;
}

CompressBase& CompressManager::compressBase() { return *compressBasePtr(); }

engine::Routine CompressManager::DataReadAndDecompress(std::shared_ptr<const std::vector<uint8_t>> data,
                                                       std::string asavepath, std::shared_ptr<UnpackResult> result) {
  // The back-end's own routine is handed out as it is: it is the nested
  // routine and this task ends with it, without a frame spent on nesting.
  return compressBase().DataReadAndDeCompress(std::move(data), std::move(asavepath), std::move(result));
}

float CompressManager::decompressProgress() { return m_compressBase ? m_compressBase->decompressProgress() : 0.0f; }

const UnpackResult& CompressManager::lastUnpackResult() { return compressBase().lastResult(); }

UnpackResult CompressManager::DataReadAndDeCompressTest(std::span<const uint8_t> data, const std::string& savePath) {
  return compressBase().DataReadAndDeCompressTest(data, savePath);
}

bool CompressManager::Compress(const std::string& openPath, const std::string& savePath) {
  return compressBase().Compress(openPath, savePath);
}
bool CompressManager::Compress(std::span<const uint8_t> data, const std::string& savePath) {
  return compressBase().Compress(data, savePath);
}
std::vector<uint8_t> CompressManager::Decompress(std::span<const uint8_t> data) {
  return compressBase().Decompress(data);
}
engine::Routine CompressManager::Decompress(std::shared_ptr<const std::vector<uint8_t>> data, std::string savePath) {
  return compressBase().Decompress(std::move(data), std::move(savePath));
}
engine::Routine CompressManager::Decompress(std::string openPath, std::string savePath) {
  return compressBase().Decompress(std::move(openPath), std::move(savePath));
}
bool CompressManager::DecompressCheck(std::span<const uint8_t> data, const std::string& savePath) {
  return compressBase().DecompressCheck(data, savePath);
}

void CompressManager::Dispose() {
  if (!m_compressBase) return;
  // Only the last owner may drop the buffers: a running task still uses them.
  if (m_compressBase.use_count() == 1) m_compressBase->Dispose();
  m_compressBase.reset();
}

}  // namespace orv
