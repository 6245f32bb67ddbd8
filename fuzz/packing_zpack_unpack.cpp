// SPDX-License-Identifier: MIT
// ZPackHeader.ReadInfos and the synchronous unpacker over arbitrary bytes,
// unpacking into a temporary folder that is emptied after every input.
// Refused names must never write outside that folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "client/packing/CompressManager.h"
#include "client/packing/ZPackHeader.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root = [] {
    orv::engine::Log::SetConsole(false);
    auto p = fs::temp_directory_path() / ("orv-fuzz-zpack-" + std::to_string(::getpid()));
    fs::create_directories(p / "out");
    return p;
  }();
  const std::span<const uint8_t> in(data, size);
  try {
    orv::ZPackHeader h;
    (void)h.ReadInfos(in, 0, static_cast<int64_t>(size));
  } catch (const std::runtime_error&) {
  }
  try {
    (void)orv::CompressManager::DataReadAndDeCompressTest(in, (root / "out").string() + "/");
  } catch (const std::runtime_error&) {
  }
  // Everything written must lie below out/.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root, ec))
    if (e.path().filename() != "out") __builtin_trap();
  fs::remove_all(root / "out", ec);
  fs::create_directories(root / "out", ec);
  return 0;
}
