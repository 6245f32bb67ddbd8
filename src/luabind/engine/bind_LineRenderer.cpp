// SPDX-License-Identifier: MIT
// LineRenderer as scripts see it: points, widths, colours, world or local
// space, loop, material.
#include "engine/core/ComponentFactory.h"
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
      .Property("startWidth", &LineRenderer::startWidth)
      .Property("endWidth", &LineRenderer::endWidth)
      .Property("startColor", &LineRenderer::startColor)
      .Property("endColor", &LineRenderer::endColor)
      .Property("useWorldSpace", &LineRenderer::useWorldSpace)
      .Property("loop", &LineRenderer::loop)
      .Property("material", +[](const LineRenderer& r) { return r.material(); },
                +[](LineRenderer& r, std::shared_ptr<engine::Material> m) { r.setMaterial(std::move(m)); });
  engine::ComponentFactory::Register<LineRenderer>();
}

}  // namespace orv::lua
