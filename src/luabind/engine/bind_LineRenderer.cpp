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
      .Doc("Debug lines: a strip of points drawn with a width and colours from start to end.")
      .Base<engine::Renderer>()
      .Property("positionCount", &LineRenderer::positionCount, &LineRenderer::setPositionCount)
      .Doc("How many points the strip has (new ones start at the origin).")
      .Method("SetPosition", &LineRenderer::SetPosition)
      .Doc("Sets a point; an index out of range is ignored.", {"index", "position"})
      .Method("GetPosition", &LineRenderer::GetPosition)
      .Doc("A point; the origin for an index out of range.", {"index"})
      .Property("material", +[](const LineRenderer& r) { return r.material(); },
                +[](LineRenderer& r, std::shared_ptr<engine::Material> m) { r.setMaterial(std::move(m)); })
      .Doc("The blend (a Material).");
}

}  // namespace orv::lua
