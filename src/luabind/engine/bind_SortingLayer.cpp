// SPDX-License-Identifier: MIT
// SortingLayer as scripts see it: names, ids and values of the layers.
#include "engine/gfx/SortingLayer.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::SortingLayer;

void BindSortingLayer() {
  Class<SortingLayer>("SortingLayer")
      .Static("NameToID", +[](std::string name) { return SortingLayer::NameToID(name); })
      .Static("IDToName", &SortingLayer::IDToName)
      .Static("IsValid", &SortingLayer::IsValid)
      .Static("GetLayerValueFromID", &SortingLayer::GetLayerValueFromID)
      .Static("GetLayerValueFromName", +[](std::string name) { return SortingLayer::GetLayerValueFromName(name); });
}

}  // namespace orv::lua
