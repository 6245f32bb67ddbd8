// SPDX-License-Identifier: MIT
// Graphic as scripts see it: colour and raycastTarget are registry fields;
// here marking the mesh or layout for the rebuild queue.
#include "engine/ui/Graphic.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindGraphic() {
  using engine::Graphic;
  Class<Graphic>("Graphic")
      .Doc("A UI element drawn from a mesh that is rebuilt only when marked.")
      .Base<engine::Component>()
      .Method("SetAllDirty", &Graphic::SetAllDirty)
      .Doc("Marks its layout and mesh for rebuilding before the next frame is drawn.")
      .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
      .Doc("Marks its mesh for rebuilding.")
      .Method("SetLayoutDirty", &Graphic::SetLayoutDirty)
      .Doc("Marks its layout for rebuilding.");
}

}  // namespace orv::lua
