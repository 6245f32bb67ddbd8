// SPDX-License-Identifier: MIT
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeRegistry.h"

namespace orv::engine {

// Arranges children in equal cells and reports how much room the grid wants. The setters return
// early on an unchanged value and otherwise mark the layout dirty. The horizontal input pass works
// from the child count alone, while CellCounts in Flexible mode reads the rect's current width, so
// the width must be settled before the vertical input pass or SetCells runs. SetCells places
// children one axis at a time, and both calls derive the same columns and rows as long as the rect
// and children don't change between them.
void GridLayoutGroup::setCellSize(glm::vec2 v) {
  if (v == cellSize_) return;
  cellSize_ = v;
  SetDirty();
}
void GridLayoutGroup::setSpacing(glm::vec2 v) {
  if (v == spacing_) return;
  spacing_ = v;
  SetDirty();
}
void GridLayoutGroup::setStartAxis(GridAxis a) {
  if (a == startAxis_) return;
  startAxis_ = a;
  SetDirty();
}
void GridLayoutGroup::setConstraint(GridConstraint c) {
  if (c == constraint_) return;
  constraint_ = c;
  SetDirty();
}
void GridLayoutGroup::setConstraintCount(int n) {
  // CellCounts and the horizontal pass divide by this count, so it must stay at least 1. Clamping
  // comes before the comparison: passing 0 when the count is already 1 changes nothing.
  n = std::max(1, n);
  if (n == constraintCount_) return;
  constraintCount_ = n;
  SetDirty();
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  const int n = static_cast<int>(rectChildren().size());
  int minColumns = 1, preferredColumns;
  if (constraint_ == GridConstraint::FixedColumnCount) {
    minColumns = preferredColumns = constraintCount_;
  } else if (constraint_ == GridConstraint::FixedRowCount) {
    // Integer division rounded up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
    minColumns = preferredColumns = (n + constraintCount_ - 1) / constraintCount_;
  } else {
    // Flexible asks for a roughly square block: 10 children prefer 4 columns, while the minimum
    // stays at 1.
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  }
  // Each column brings one spacing, and the last one is taken back because gaps lie only between
  // cells.
  auto width = [&](int cols) { return PaddingOn(0) + (cellSize_.x + spacing_.x) * cols - spacing_.x; };
  SetLayoutInputForAxis(width(minColumns), width(std::max(minColumns, preferredColumns)), -1, 0);
}

void GridLayoutGroup::CellCounts(int& columns, int& rows) const {
  const int n = static_cast<int>(rectChildren().size());
  if (constraint_ == GridConstraint::FixedColumnCount) {
    columns = constraintCount_;
  } else if (constraint_ == GridConstraint::FixedRowCount) {
    columns = std::max(1, (n + constraintCount_ - 1) / constraintCount_);
  } else {
    const float width = rectTransform()->rect().width;
    const float step = cellSize_.x + spacing_.x;
    // The added spacing makes up for the last column having no gap after it, and 0.001 keeps
    // rounding from losing an exact fit. Width 320 with cells of 100 and spacing 10 gives 330 /
    // 110 = 3 columns. A step of zero or less falls back to one column.
    columns = step > 0 ? std::max(1, static_cast<int>(std::floor((width - PaddingOn(0) + spacing_.x + 0.001f) / step))) : 1;
  }
  rows = std::max(1, (n + columns - 1) / columns);
  // Four children with a fixed count of 3 give 2 columns and only 2 needed rows; raising rows to 3
  // lets Vertical fill a column of three before the next.
  if (constraint_ == GridConstraint::FixedRowCount) rows = std::max(rows, constraintCount_);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  int columns, rows;
  CellCounts(columns, rows);
  // CellCounts reports at least one row, so an empty grid is reset here and asks for its padding
  // alone.
  if (rectChildren().empty()) rows = 0;
  const float h = PaddingOn(1) + (cellSize_.y + spacing_.y) * rows - (rows > 0 ? spacing_.y : 0);
  SetLayoutInputForAxis(h, h, -1, 1);
}

void GridLayoutGroup::SetCells(int axis) {
  const auto& children = rectChildren();
  if (children.empty()) return;
  int columns, rows;
  CellCounts(columns, rows);
  const int n = static_cast<int>(children.size());
  // With rows first, a fixed row count fills columns of that height.
  int usedColumns = std::min(columns, n), usedRows = (n + columns - 1) / columns;
  if (startAxis_ == GridAxis::Vertical) {
    usedRows = std::min(rows, n);
    usedColumns = (n + rows - 1) / rows;
  }
  // Alignment uses the occupied cells, not the full capacity: 2 children where 5 columns fit are
  // centred as a block of 2.
  const glm::vec2 required{usedColumns * cellSize_.x + (usedColumns - 1) * spacing_.x,
                           usedRows * cellSize_.y + (usedRows - 1) * spacing_.y};
  const float start = GetStartOffset(axis, required[axis]);
  for (int i = 0; i < n; ++i) {
    int col, row;
    if (startAxis_ == GridAxis::Horizontal) {
      col = i % columns;
      row = i / columns;
    } else {
      row = i % rows;
      col = i / rows;
    }
    const int cell = axis == 0 ? col : row;
    SetChildAlongAxis(children[i], axis, start + (cellSize_[axis] + spacing_[axis]) * cell, cellSize_[axis]);
  }
}

ORV_TYPE(GridLayoutGroup, LayoutGroup) {
  type.Enum<GridConstraint>("GridConstraint", {{"Flexible", GridConstraint::Flexible},
                                               {"FixedColumnCount", GridConstraint::FixedColumnCount},
                                               {"FixedRowCount", GridConstraint::FixedRowCount}})
      .Enum<GridAxis>("GridAxis", {{"Horizontal", GridAxis::Horizontal}, {"Vertical", GridAxis::Vertical}})
      .Field("cellSize", &GridLayoutGroup::cellSize, &GridLayoutGroup::setCellSize)
      .Doc("The size of every cell.")
      .Field("spacing", &GridLayoutGroup::spacing, &GridLayoutGroup::setSpacing)
      .Doc("Space between cells, across and down.")
      .Field("startAxis", &GridLayoutGroup::startAxis, &GridLayoutGroup::setStartAxis)
      .Doc("Horizontal fills rows first, Vertical columns first.")
      .Field("constraint", &GridLayoutGroup::constraint, &GridLayoutGroup::setConstraint)
      .Doc("Flexible, FixedColumnCount or FixedRowCount.")
      .Field("constraintCount", &GridLayoutGroup::constraintCount, &GridLayoutGroup::setConstraintCount)
      .Doc("The fixed number of columns or rows.");
}

}  // namespace orv::engine
