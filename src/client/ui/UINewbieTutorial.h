// SPDX-License-Identifier: MIT
// Marks the objects of the newcomers' tutorial (scripts find them by this
// component); it has no behaviour of its own.
#pragma once

#include "engine/core/Component.h"

namespace orv {

class UINewbieTutorial : public engine::Component {
  ORV_COMPONENT(UINewbieTutorial)
};

}  // namespace orv
