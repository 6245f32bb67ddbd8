// SPDX-License-Identifier: MIT
#include "client/ui/UILoopScrollItem.h"

#include "client/ui/UILoopScrollRect.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace orv {

// Hands a cell's new index, with the cell's rect, to the nearest UILoopScrollRect among its
// ancestors.
engine::RectTransform* UILoopScrollItem::rectTransform() const { return dynamic_cast<engine::RectTransform*>(transform()); }

// The walk stops at the first list even if its onItemChange is empty; with no list above, the
// index is dropped.
void UILoopScrollItem::ScrollCellIndex(int idx) {
  for (engine::Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* loop = t->gameObject()->GetComponent<UILoopScrollRect>()) {
      if (loop->onItemChange) loop->onItemChange(idx, rectTransform());
      return;
    }
}

ORV_TYPE(UILoopScrollItem, engine::Component) {}

}  // namespace orv
