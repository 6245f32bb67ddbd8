// SPDX-License-Identifier: MIT
#include "client/ui/UINewbieTutorial.h"

#include "engine/core/TypeRegistry.h"

namespace orv {

ORV_TYPE(UINewbieTutorial, engine::Component) {}

}  // namespace orv
