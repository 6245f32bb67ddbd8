// SPDX-License-Identifier: MIT
// LoopVerticalScrollRect as scripts see it: its fields come from the type registry; here what is not a field.
#include "engine/ui/LoopVerticalScrollRect.h"
#include "luabind/Class.h"
#include "luabind/engine/UiBinders.h"

namespace orv::lua {

void BindLoopVerticalScrollRect() {
  Class<engine::LoopVerticalScrollRect>("LoopVerticalScrollRect")
      .Doc("A vertical list that recycles a pool of cells as it scrolls.")
      .Base<engine::ScrollRect>()
      .Method("RefillCells", +[](engine::LoopVerticalScrollRect& l) { l.RefillCells(0); })
      .Doc("Starts the list over from its first cell.")
      .Method("RefillCells", +[](engine::LoopVerticalScrollRect& l, int offset) { l.RefillCells(offset); })
      .Doc("", {"offset"})
      .Method("RefreshCells", &engine::LoopVerticalScrollRect::RefreshCells)
      .Doc("Binds the cells in view again.")
      .Method("ScrollToCell", &engine::LoopVerticalScrollRect::ScrollToCell)
      .Doc("Scrolls so that a cell is the first in view.", {"index"});
}

}  // namespace orv::lua
