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
      .Base<engine::Component>()
      .Method("SetAllDirty", &Graphic::SetAllDirty)
      .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
      .Method("SetLayoutDirty", &Graphic::SetLayoutDirty);
}

}  // namespace orv::lua
