// SPDX-License-Identifier: MIT
// Marks an array field of a record read by the generic packet reader: when the
// field is absent, `length` elements are created before they are read.
#pragma once

#include <cstdint>

namespace orv {

class ArrayAttribute {
 public:
  // length: the element count (a negative count creates an empty array).
  explicit constexpr ArrayAttribute(int32_t length) : length(length) {}
  int32_t length;
};

}  // namespace orv
