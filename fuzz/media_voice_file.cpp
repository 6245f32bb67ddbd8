// SPDX-License-Identifier: MIT
// A voice file from arbitrary bytes: the first two bytes give the encoded
// byte count (little-endian), the rest is the file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "client/media/VoiceCodec.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    orv::engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  if (size < 2) return 0;
  const int32_t encodedCount = data[0] | data[1] << 8;
  orv::VoiceCodec codec;
  auto samples = codec.Decompress(std::span<const uint8_t>(data + 2, size - 2), encodedCount);
  if (samples && samples->size() > static_cast<size_t>(orv::VoiceCodec::kMaxSamples)) __builtin_trap();
  return 0;
}
