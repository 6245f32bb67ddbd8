// SPDX-License-Identifier: MIT
// CRC-32 of ISO-HDLC / IEEE 802.3 (the one of zlib): reflected polynomial
// 0xEDB88320, register preset to all ones, digest = register inverted.
//
// UpdateByte runs the 256-entry table built once; Update over a run of bytes
// hands the run to zlib's crc32, which computes the same function faster.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

class CRC {
 public:
  CRC() { Init(); }

  // Presets the register (a fresh digest).
  void Init() { reg_ = 0xFFFFFFFFu; }
  void UpdateByte(uint8_t b);
  // [in] data + offset: size bytes to add.
  void Update(const uint8_t* data, size_t offset, size_t size);
  // The CRC-32 of everything added since Init.
  uint32_t GetDigest() const { return ~reg_; }

  static uint32_t CalculateDigest(const uint8_t* data, size_t offset, size_t size);
  static bool VerifyDigest(uint32_t digest, const uint8_t* data, size_t offset, size_t size);

 private:
  uint32_t reg_ = 0xFFFFFFFFu;
};

}  // namespace orv
