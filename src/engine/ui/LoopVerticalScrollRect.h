// SPDX-License-Identifier: MIT
// A vertical scroll view over a list of `totalCount` cells of one height
// that keeps only as many cell objects as the view shows (plus two): as the
// content scrolls, a cell that leaves one end is moved to the other and
// bound to its new index. The cells are copies of cellTemplate (made while
// the pool fills, never again while scrolling); binding tells every
// ILoopScrollCell on the cell object its index.
//
// The content is sized for all cells (totalCount x (cellSize + spacing) -
// spacing), so dragging, inertia, elasticity and the wheel are the scroll
// view's. Index 0 is at the top; with reverseDirection at the bottom (a
// chat, newest last at the bottom of the screen... or first, as the caller
// numbers them). normalizedPosition() runs from 0 at the start of the list
// (index 0 in view) to 1 at its end, whichever way up it is.
#pragma once

#include <vector>

#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"

namespace orv::engine {

class ILoopScrollCell {
 public:
  virtual ~ILoopScrollCell() = default;
  // The cell now shows data index `index`.
  virtual void ScrollCellIndex(int index) = 0;
};

class LoopVerticalScrollRect : public ScrollRect {
  ORV_COMPONENT(LoopVerticalScrollRect)

 public:
  LoopVerticalScrollRect();
  LoopVerticalScrollRect(const LoopVerticalScrollRect& other);
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  // The cell copied into the pool (kept inactive).
  RectTransform* cellTemplate() const { return template_.get(); }
  void setCellTemplate(RectTransform* t);
  // [Unit: local units] 0: the template's height.
  float cellSize = 0;
  float spacing = 0;
  bool reverseDirection() const { return reverse_; }
  void setReverseDirection(bool r);
  int totalCount() const { return total_; }
  // Resizes the content; the cells in view are bound again.
  void setTotalCount(int n);

  // Back to the start of the list (index `offset` first), every cell bound anew.
  void RefillCells(int offset = 0);
  // Tells every cell in view its index again.
  void RefreshCells();
  // Moves the view so that `index` is the first cell.
  void ScrollToCell(int index);
  bool isScrolling() const { return dragging() || velocity() != glm::vec2(0.0f); }
  float normalizedPosition();

  // The pool, and the data index each cell shows (-1: hidden).
  const std::vector<Handle<RectTransform>>& cells() const { return cells_; }
  int cellIndex(size_t cell) const { return cell < bound_.size() ? bound_[cell] : -1; }
  int firstVisibleIndex() const { return first_; }
  // Cell objects made so far (the pool's size once full).
  int cellsCreated() const { return created_; }

  void LateUpdate() override;
  void Start() override;

 private:
  float Stride() const;
  void LayoutContent();
  void UpdateCells(bool rebindAll);
  void Bind(size_t slot, int index);
  size_t PoolWanted() const;

  Handle<RectTransform> template_;
  std::vector<Handle<RectTransform>> cells_;
  std::vector<int> bound_;
  int total_ = 0;
  int first_ = 0;
  int created_ = 0;
  bool reverse_ = false;
};

}  // namespace orv::engine
