// SPDX-License-Identifier: MIT
// A push endpoint's poll answer from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/platform/HttpPushProvider.h"
#include "engine/core/Log.h"

// Hands the input to the poll parser as one string and traps when an accepted answer reports a
// last id below the 5 passed in.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    orv::engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  auto parsed = orv::HttpPushProvider::ParsePoll(std::string(reinterpret_cast<const char*>(data), size), 5);
  if (parsed && parsed->lastId < 5) __builtin_trap();
  return 0;
}
