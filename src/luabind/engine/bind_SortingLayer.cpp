// SPDX-License-Identifier: MIT
// SortingLayer as scripts see it: names, ids and values of the layers.
#include "engine/gfx/SortingLayer.h"
#include "luabind/Class.h"
#include "luabind/engine/GfxBinders.h"

namespace orv::lua {

using engine::SortingLayer;

// Lets scripts translate between a sorting layer's name, its id and its place in the drawing
// order, through static functions only. The id identifies a layer and the value orders it, so the
// two must not be mixed: -1 from NameToID means no such layer, while -1 as a layer value is a
// place behind Default.
void BindSortingLayer() {
  Class<SortingLayer>("SortingLayer")
      .Doc("The sorting layers, drawn back to front in their order.")
      .Static("NameToID", +[](std::string name) { return SortingLayer::NameToID(name); })
      .Doc("The id of a layer; -1 when there is none of that name.", {"name"})
      .Static("IDToName", &SortingLayer::IDToName)
      .Doc("The name of a layer; empty for an unknown id.", {"id"})
      .Static("IsValid", &SortingLayer::IsValid)
      .Doc("Whether a layer has this id.", {"id"})
      .Static("GetLayerValueFromID", &SortingLayer::GetLayerValueFromID)
      .Doc("The layer's place relative to Default (negative: behind it).", {"id"})
      .Static("GetLayerValueFromName", +[](std::string name) { return SortingLayer::GetLayerValueFromName(name); })
      .Doc("The layer's place relative to Default, by name.", {"name"});
}

}  // namespace orv::lua
