// SPDX-License-Identifier: MIT
// The bundle reader over arbitrary bytes: the table checks, then every entry
// decoded from its container. Anything but BundleError is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/assets/BundleTable.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (orv::engine::Log::SetConsole(false), true);
  (void)quiet;
  const std::span<const uint8_t> file(data, size);
  try {
    const auto table = orv::engine::ReadBundleTable(file);
    for (const auto& e : table.entries) {
      if (e.rawSize > (64u << 20)) continue;  // legal, but too slow to fill here
      try {
        (void)orv::engine::ReadBundleEntry(file, e);
      } catch (const orv::engine::BundleError&) {
      }
    }
  } catch (const orv::engine::BundleError&) {
  }
  return 0;
}
