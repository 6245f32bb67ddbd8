// SPDX-License-Identifier: MIT
#include "engine/ui/Image.h"

#include "engine/core/TypeRegistry.h"

namespace orv::engine {

ORV_TYPE(Image, Graphic) {}

}  // namespace orv::engine
