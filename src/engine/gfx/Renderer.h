// SPDX-License-Identifier: MIT
// A component that draws. The engine collects every active renderer each
// frame, sorts them by SortKey (smaller first, i.e. further back) and calls
// Render with the frame's context.
#pragma once

#include <tuple>

#include "engine/core/Component.h"

namespace orv::engine {

class Camera;
class RenderDevice;

struct RenderContext {
  RenderDevice& device;
  const Camera* camera;  // the drawing camera; nullptr when the scene has none
};

class Renderer : public Component {
  ORV_COMPONENT(Renderer)

 public:
  int sortingOrder = 0;
  // Back-to-front order: (sorting order, then -z so that smaller z is in front).
  virtual std::tuple<int, float> SortKey() const;
  virtual void Render(RenderContext& ctx) = 0;
};

}  // namespace orv::engine
