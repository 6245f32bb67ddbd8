// SPDX-License-Identifier: MIT
// The Simplified-Chinese text set: the base set with its Chinese texts
// replaced (the English texts and CameraUsageTip stay).
#pragma once

#include "client/core/ConstString_Basic.h"

namespace orv {

class ConstString_China : public ConstString_Basic {
 public:
  ConstString_China();
};

}  // namespace orv
