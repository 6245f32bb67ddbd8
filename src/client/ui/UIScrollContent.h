// SPDX-License-Identifier: MIT
// A recycling grid on a scroll view's content: a fixed pool of item objects
// (what fits the view plus a line on each side along the scrolling axis) is
// moved around as the content scrolls, and the scripts fill an item
// (onItemChange(dataIndex, itemIndex) -> shown) whenever it takes a new
// data index. The content's first child is the item template and pool item
// 0. Positions: data index 0 sits at itemStartPosition; cells are spacing
// apart, rows (vertical lists) or columns (horizontal lists) filled first.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Rect.h"

namespace orv::engine {
class RectTransform;
class ScrollRect;
}  // namespace orv::engine

namespace orv {

class UIScrollOnCenter;

class UIScrollContent : public engine::Component {
  ORV_COMPONENT(UIScrollContent)

 public:
  using OnInitialize = std::function<void(const std::vector<engine::RectTransform*>& items)>;
  using OnItemChange = std::function<bool(int dataIndex, int itemIndex)>;
  using OnRootChange = std::function<void(int dataIndex)>;

  UIScrollContent() = default;
  UIScrollContent(const UIScrollContent& other);
  std::shared_ptr<engine::Component> Clone() const override { return CloneAs(*this); }

  int maxCount = 0;
  glm::vec2 spacing{100.0f, 100.0f};
  glm::vec2 border{0.0f, 0.0f};
  bool autoFit = false;
  engine::Handle<engine::ScrollRect> scrollRect;
  engine::Handle<engine::RectTransform> scrollRectTransform;
  engine::Handle<engine::RectTransform> scrollItem;
  engine::Handle<UIScrollOnCenter> scrollOnCenter;  // found among the parents, or none
  OnInitialize onInitialize;
  OnItemChange onItemChange;
  OnRootChange onRootChange;
  bool horizontal = false;
  bool vertical = false;
  int horizontalCount = 1;
  int verticalCount = 1;
  std::vector<engine::Handle<engine::RectTransform>> scrollItems;
  glm::vec2 itemStartPosition{0.0f};
  glm::vec3 lastPosition{0.0f};
  int rootVerticalIndex = -1, rootHorizontalIndex = -1, rootDataIndex = 0;
  int reversX = 1, reversY = 1;
  engine::Rect defaultRect;
  static int horizontalMoveCount;
  static int verticalMoveCount;

  void Initialize(int count);
  void Reset(int count) { Reset(count, 0); }
  void Reset(int count, int dataIndex);
  void Refresh();
  void Refresh(int count);
  // The pool as plain pointers (for scripts).
  std::vector<engine::RectTransform*> items() const;

  void UpdateContent(bool resetPosition, int dataIndex);
  void UpdatePosition(bool reset, bool initialize);

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::RectTransform* content() const;
  int listener_ = 0;
};

}  // namespace orv
