// SPDX-License-Identifier: MIT
#include "engine/gfx/SortingGroup.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/gfx/RenderList.h"
#include "engine/gfx/SortingLayer.h"

namespace orv::engine {

// Holds a group's sorting layer and keeps the group listed with the render list while it is
// enabled. Both setters keep the previous layer when given an unknown one: the id setter silently,
// the name setter with a warning.
void SortingGroup::setSortingLayerID(int id) {
  if (SortingLayer::IsValid(id)) sortingLayerID_ = id;
}

std::string SortingGroup::sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID_); }

void SortingGroup::setSortingLayerName(const std::string& name) {
  const int id = SortingLayer::NameToID(name);
  // NameToID gives -1 for an unknown name, which must not be stored as an id.
  if (id < 0) {
    Log::Warning("SortingGroup: no sorting layer named \"" + name + "\"");
    return;
  }
  sortingLayerID_ = id;
}

void SortingGroup::EnabledStateChanged(bool enabled) {
  if (!Engine::Exists()) return;
  if (enabled)
    Engine::Get().renderList().AddGroup(this);
  else
    Engine::Get().renderList().RemoveGroup(this);
}

ORV_TYPE(SortingGroup, Component) {
  // The layer id goes through its setter, so an unknown id set by way of the type's fields is
  // ignored too.
  type.Field("sortingOrder", &SortingGroup::sortingOrder)
      .Doc("Order of the whole group within its sorting layer.")
      .Field("sortingLayerID", &SortingGroup::sortingLayerID, &SortingGroup::setSortingLayerID)
      .Doc("The sorting layer the group draws in.");
}

}  // namespace orv::engine
