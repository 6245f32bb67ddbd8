// SPDX-License-Identifier: MIT
#include "client/net/DataUtils.h"

#include <algorithm>

namespace orv {

// Flips the byte order in the caller's own storage, without a second array.
std::vector<uint8_t>& DataUtils::Reverse(std::vector<uint8_t>& bytes) {
  std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

}  // namespace orv
