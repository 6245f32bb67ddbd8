// SPDX-License-Identifier: MIT
// Small byte-array helpers shared by the data readers.
#pragma once

#include <cstdint>
#include <vector>

namespace orv {

class DataUtils {
 public:
  // Reverses the bytes in place and returns the same array.
  static std::vector<uint8_t>& Reverse(std::vector<uint8_t>& bytes);
};

}  // namespace orv
