// SPDX-License-Identifier: MIT
// RMSGlobal::DecompressArray over arbitrary zlib data into arrays of several
// sizes (the first byte picks the size).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/packing/RMSGlobal.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    orv::engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const size_t outSize = static_cast<size_t>(data[0]) * 257;
  std::vector<uint8_t> out(outSize);
  (void)orv::RMSGlobal::DecompressArray(std::span<const uint8_t>(data + 1, size - 1), out);
  return 0;
}
