// SPDX-License-Identifier: MIT
// The LZ4 chunk container reader over arbitrary bytes, in its three read
// forms; anything but orv::engine::LZ4ChunkError is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/io/LZ4ChunkReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orv::engine::LZ4ChunkReader reader;
  static std::vector<uint8_t> buf(2000000);
  const std::span<const uint8_t> in(data, size);
  for (int form = 0; form < 3; ++form) {
    try {
      reader.OpenMemory(in);
      if (form == 0) {
        while (reader.Read(buf.data(), buf.size()) > 0) {
        }
      } else if (form == 1) {
        while (reader.ReadSome(buf.data(), buf.size()) > 0) {
        }
      } else {
        while (reader.Read(buf.data(), 997) > 0) {
        }
      }
    } catch (const orv::engine::LZ4ChunkError&) {
    }
  }
  return 0;
}
