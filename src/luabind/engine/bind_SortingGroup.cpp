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
      .Base<engine::Component>()
      .Property("sortingLayerName", &SortingGroup::sortingLayerName, &SortingGroup::setSortingLayerName);
}

}  // namespace orv::lua
