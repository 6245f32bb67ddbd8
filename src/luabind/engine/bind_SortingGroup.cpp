// SPDX-License-Identifier: MIT
// SortingGroup as scripts see it: its sorting layer and order in layer.
#include "engine/core/ComponentFactory.h"
#include "engine/gfx/SortingGroup.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::SortingGroup;

void BindSortingGroup() {
  Class<SortingGroup>("SortingGroup")
      .Base<engine::Component>()
      .Property("sortingOrder", &SortingGroup::sortingOrder)
      .Property("sortingLayerID", &SortingGroup::sortingLayerID, &SortingGroup::setSortingLayerID)
      .Property("sortingLayerName", &SortingGroup::sortingLayerName, &SortingGroup::setSortingLayerName);
  engine::ComponentFactory::Register<SortingGroup>();
}

}  // namespace orv::lua
