// SPDX-License-Identifier: MIT
#include "client/packing/CRC.h"

#include <zlib.h>

#include <array>
#include <climits>

namespace orv {

namespace {
// Computes CRC-32 over one running register, which single bytes advance through a lazily built
// table and whole runs advance through zlib, so both kinds of update can be mixed.
const std::array<uint32_t, 256>& Table() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // Shifts out eight bits, lowest first: i = 1 becomes 0xEDB88320 after one step and
      // 0x77073096 after all eight.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}
}  // namespace

void CRC::UpdateByte(uint8_t b) { reg_ = Table()[(reg_ ^ b) & 0xFF] ^ (reg_ >> 8); }

void CRC::Update(const uint8_t* data, size_t offset, size_t size) {
  // zlib answers a null buffer with 0, which would lose the running digest.
  if (size == 0) return;
  // zlib takes and returns the finished digest, i.e. the inverted register.
  reg_ = ~static_cast<uint32_t>(crc32_z(~reg_ & 0xFFFFFFFFu, data + offset, size));
}

uint32_t CRC::CalculateDigest(const uint8_t* data, size_t offset, size_t size) {
  CRC c;
  c.Update(data, offset, size);
  return c.GetDigest();
}

bool CRC::VerifyDigest(uint32_t digest, const uint8_t* data, size_t offset, size_t size) {
  return CalculateDigest(data, offset, size) == digest;
}

}  // namespace orv
