// SPDX-License-Identifier: MIT
#include "client/core/ConstString.h"

#include <memory>

namespace orv {

// Ownership of the new object passes to the caller.
ConstString_Basic* ConstString::CreateStrInstanceByArea() { return new ConstString_Basic(); }

ConstString_Basic* ConstString::Inst() {
  // The unique_ptr keeps ownership, so callers must not delete the pointer.
  static const std::unique_ptr<ConstString_Basic> inst(CreateStrInstanceByArea());
  return inst.get();
}

}  // namespace orv
