// SPDX-License-Identifier: MIT
// A click-through mask: on a full-screen overlay it blocks every touch but
// those on the highlighted rectangle (maskRectTransform). While active and
// enabled, a point hits the overlay only outside that rectangle; inactive,
// every point hits. Without a rectangle every point hits.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

namespace orv::engine {
class RectTransform;
}

namespace orv {

class UIRaycastOverDetection : public engine::Component, public engine::ICanvasRaycastFilter {
  ORV_COMPONENT(UIRaycastOverDetection)

 public:
  engine::Handle<engine::RectTransform> maskRectTransform;

  // [in] screenPoint: screen pixels, y up.
  bool IsRaycastLocationValid(glm::vec2 screenPoint) override;
};

}  // namespace orv
