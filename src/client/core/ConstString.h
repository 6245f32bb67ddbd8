// SPDX-License-Identifier: MIT
// The few user-visible texts needed before any script runs (the store
// redirect dialog and the waiting panel). ConstString::Inst() is the text set
// of this build, created on first read: the Traditional-Chinese set
// (ConstString_Basic). ConstString_China is the Simplified set; this build's
// factory never picks it.
#pragma once

#include <string>

#include "client/core/ConstString_Basic.h"

namespace orv {

class ConstString {
 public:
  // The text set; the first call creates it, later calls return the same object.
  static ConstString_Basic* Inst();
  // The set for this build's area: always a ConstString_Basic.
  static ConstString_Basic* CreateStrInstanceByArea();
};

}  // namespace orv
