// SPDX-License-Identifier: MIT
// Lays its children out in a grid of cells of cellSize, `spacing` apart,
// filling rows first (startAxis Horizontal) or columns first (Vertical),
// from the top-left. The number of columns comes from the constraint: as
// many as fit the width (Flexible), constraintCount columns
// (FixedColumnCount) or as many as constraintCount rows need
// (FixedRowCount). The block of cells is aligned by childAlignment. Every
// child is sized to the cell.
#pragma once

#include "engine/ui/LayoutGroup.h"

namespace orv::engine {

enum class GridConstraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
enum class GridAxis { Horizontal = 0, Vertical = 1 };

class GridLayoutGroup : public LayoutGroup {
  ORV_COMPONENT(GridLayoutGroup)

 public:
  GridLayoutGroup() = default;
  GridLayoutGroup(const GridLayoutGroup& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  glm::vec2 cellSize() const { return cellSize_; }
  void setCellSize(glm::vec2 v);
  glm::vec2 spacing() const { return spacing_; }
  void setSpacing(glm::vec2 v);
  GridAxis startAxis() const { return startAxis_; }
  void setStartAxis(GridAxis a);
  GridConstraint constraint() const { return constraint_; }
  void setConstraint(GridConstraint c);
  // [Limit: >= 1]
  int constraintCount() const { return constraintCount_; }
  void setConstraintCount(int n);

  // Columns and rows for the current rect and children.
  void CellCounts(int& columns, int& rows) const;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { SetCells(0); }
  void SetLayoutVertical() override { SetCells(1); }

 private:
  void SetCells(int axis);
  glm::vec2 cellSize_{100.0f, 100.0f};
  glm::vec2 spacing_{0.0f, 0.0f};
  GridAxis startAxis_ = GridAxis::Horizontal;
  GridConstraint constraint_ = GridConstraint::Flexible;
  int constraintCount_ = 2;
};

}  // namespace orv::engine
