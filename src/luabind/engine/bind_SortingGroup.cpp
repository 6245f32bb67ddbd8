// SPDX-License-Identifier: MIT
// SortingGroup as scripts see it: its fields (sortingOrder, sortingLayerID)
// and the sorting layer by name.
#include "engine/gfx/SortingGroup.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::SortingGroup;

void BindSortingGroup() {
  Class<SortingGroup>("SortingGroup")
      .Doc("Sorts the renderers below its object as one unit at the group's layer, order and depth.")
      .Base<engine::Component>()
      .Property("sortingLayerName", &SortingGroup::sortingLayerName, &SortingGroup::setSortingLayerName)
      .Doc("The sorting layer by name.");
}

}  // namespace orv::lua
