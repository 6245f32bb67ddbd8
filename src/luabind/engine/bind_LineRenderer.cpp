// SPDX-License-Identifier: MIT
// LineRenderer as scripts see it: its fields (positions, startWidth,
// endWidth, startColor, endColor, useWorldSpace, loop) from its type entry,
// the material as an object (the entry's asset field speaks names), and the
// point calls positionCount, SetPosition, GetPosition.
#include "engine/gfx/LineRenderer.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::LineRenderer;

void BindLineRenderer() {
  Class<LineRenderer>("LineRenderer")
      .Base<engine::Renderer>()
      .Property("positionCount", &LineRenderer::positionCount, &LineRenderer::setPositionCount)
      .Method("SetPosition", &LineRenderer::SetPosition)
      .Method("GetPosition", &LineRenderer::GetPosition)
      .Property("material", +[](const LineRenderer& r) { return r.material(); },
                +[](LineRenderer& r, std::shared_ptr<engine::Material> m) { r.setMaterial(std::move(m)); });
}

}  // namespace orv::lua
