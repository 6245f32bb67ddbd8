// SPDX-License-Identifier: MIT
// Sorts the renderers below its object (its own included) as one unit: among
// the other renderers they take the group's sorting layer, order in layer
// and depth (its object's z), and among themselves they sort by their own.
// A character made of one renderer per layer uses it, so that another
// character never slips between its layers. The nearest group above a
// renderer counts; groups do not nest further.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace orv::engine {

class SortingGroup : public Component {
  ORV_COMPONENT(SortingGroup)

 public:
  SortingGroup() = default;

  int sortingOrder = 0;
  int sortingLayerID() const { return sortingLayerID_; }
  void setSortingLayerID(int id);
  std::string sortingLayerName() const;
  void setSortingLayerName(const std::string& name);

  // Internal: the group's key in the frame being built.
  uint64_t frameKey = 0;

 protected:
  void EnabledStateChanged(bool enabled) override;

 private:
  int sortingLayerID_ = 0;
};

}  // namespace orv::engine
