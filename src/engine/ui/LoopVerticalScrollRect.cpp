// SPDX-License-Identifier: MIT
#include "engine/ui/LoopVerticalScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace orv::engine {

// Shows a long list through a small ring of reused cells. LayoutContent sizes the content for the
// whole list, UpdateCells turns the scroll offset into a first index and assigns indices to slots,
// and Bind places a cell and reports its index to the cell's components. Each LateUpdate repeats
// the assignment after the base class has run, touching only slots whose index changed. The pool
// grows on demand and doesn't shrink; surplus cells are hidden.
LoopVerticalScrollRect::LoopVerticalScrollRect() { horizontal = false; }

// The pool, its bindings and the counters are left out, so a copy starts with no cells and makes
// its own instead of sharing handles to the original's.
LoopVerticalScrollRect::LoopVerticalScrollRect(const LoopVerticalScrollRect& other)
    : ScrollRect(other), cellSize(other.cellSize), spacing(other.spacing), template_(other.template_),
      total_(other.total_), reverse_(other.reverse_) {}

void LoopVerticalScrollRect::setCellTemplate(RectTransform* t) {
  template_ = t;
  // The template itself is not a list entry, so it stays hidden; Bind activates the copies.
  if (t) t->gameObject()->SetActive(false);
}

void LoopVerticalScrollRect::setReverseDirection(bool r) {
  if (r == reverse_) return;
  reverse_ = r;
  RefillCells(0);
}

float LoopVerticalScrollRect::Stride() const {
  float h = cellSize;
  if (h <= 0)
    if (RectTransform* t = template_.get()) h = t->rect().height;
  // Height 50 and spacing 10 give 60. Negative spacing counts as none, and the minimum of 1 keeps
  // the divisions by the stride away from zero.
  return std::max(1.0f, h) + std::max(0.0f, spacing);
}

size_t LoopVerticalScrollRect::PoolWanted() const {
  RectTransform* view = viewRect();
  const float vh = view ? view->rect().height : 0;
  // The two extra cells cover those cut off at either edge: a view of 300 with stride 60 wants 5 +
  // 2 = 7, or 4 if the list has only 4.
  const auto fit = static_cast<size_t>(std::ceil(vh / Stride())) + 2;
  return std::min(fit, static_cast<size_t>(std::max(0, total_)));
}

void LoopVerticalScrollRect::LayoutContent() {
  RectTransform* c = content();
  if (!c) return;
  // No spacing follows the last cell: 10 cells with stride 60 and spacing 10 take 590.
  const float h = total_ > 0 ? static_cast<float>(total_) * Stride() - std::max(0.0f, spacing) : 0.0f;
  // Anchored at the list's start edge: the top, or the bottom when reversed.
  const float edge = reverse_ ? 0.0f : 1.0f;
  // Done only when the anchors differ, because resetting the position on every call would throw
  // the list back to its start.
  if (c->anchorMin() != glm::vec2(0, edge) || c->anchorMax() != glm::vec2(1, edge)) {
    c->setAnchors({0, edge}, {1, edge});
    c->setPivot({0.5f, edge});
    c->setAnchoredPosition({0, 0});
  }
  if (c->sizeDelta() != glm::vec2(0, h)) c->setSizeDelta({0, h});
}

void LoopVerticalScrollRect::setTotalCount(int n) {
  total_ = std::max(0, n);
  LayoutContent();
  UpdateBounds();
  UpdateCells(true);
}

void LoopVerticalScrollRect::RefillCells(int offset) {
  LayoutContent();
  // Leftover velocity would carry the content away from the requested cell.
  StopMovement();
  ScrollToCell(offset);
  UpdateCells(true);
}

void LoopVerticalScrollRect::RefreshCells() { UpdateCells(true); }

void LoopVerticalScrollRect::ScrollToCell(int index) {
  RectTransform* c = content();
  if (!c) return;
  RectTransform* view = viewRect();
  const float maxOffset = std::max(0.0f, c->sizeDelta().y - (view ? view->rect().height : 0.0f));
  // The end of the list can't scroll past the view's edge: with content 590 and view 300 the limit
  // is 290, so index 8 (480) stops there and is not the first cell.
  const float offset = std::clamp(static_cast<float>(std::max(0, index)) * Stride(), 0.0f, maxOffset);
  c->setAnchoredPosition({c->anchoredPosition().x, reverse_ ? -offset : offset});
  UpdateBounds();
}

float LoopVerticalScrollRect::normalizedPosition() {
  const float v = verticalNormalizedPosition();  // 1 at the top
  return reverse_ ? v : 1.0f - v;
}

void LoopVerticalScrollRect::Bind(size_t slot, int index) {
  RectTransform* cell = cells_[slot].get();
  if (!cell) return;
  // Recorded before the callbacks run, so cellIndex already gives the new index to a cell that
  // asks.
  bound_[slot] = index;
  if (index < 0) {
    cell->gameObject()->SetActive(false);
    return;
  }
  const float y = static_cast<float>(index) * Stride();
  cell->setAnchoredPosition({0, reverse_ ? y : -y});
  cell->gameObject()->SetActive(true);
  // A binding may do anything (scripts fill texts): look the cell up again after each call.
  const auto& comps = cell->gameObject()->components();
  for (size_t i = 0; i < comps.size(); ++i)
    if (auto* c = dynamic_cast<ILoopScrollCell*>(comps[i].get()); c && !comps[i]->IsDestroyPending()) c->ScrollCellIndex(index);
}

void LoopVerticalScrollRect::UpdateCells(bool rebindAll) {
  RectTransform* c = content();
  RectTransform* tpl = template_.get();
  if (!c || !tpl || !Engine::Exists()) return;
  // Fill the pool up to what the view needs; this is the only place cells are made.
  const size_t want = PoolWanted();
  bool grew = false;
  while (cells_.size() < want) {
    GameObject* go = Engine::Get().Instantiate(tpl->gameObject(), c);
    auto* rt = dynamic_cast<RectTransform*>(go->transform());
    const float edge = reverse_ ? 0.0f : 1.0f;
    rt->setAnchors({0, edge}, {1, edge});
    rt->setPivot({0.5f, edge});
    rt->setSizeDelta({0, Stride() - std::max(0.0f, spacing)});
    go->SetActive(false);
    cells_.emplace_back(rt);
    bound_.push_back(-1);
    ++created_;
    grew = true;
  }
  // A new pool size changes which slot an index maps to (7 is slot 2 of 5 but slot 1 of 6), so old
  // bindings can't be kept.
  if (grew) rebindAll = true;
  const size_t pool = cells_.size();
  if (pool == 0) return;
  // Positive means further into the list in both directions; a reversed list moves its content
  // down.
  const float offset = reverse_ ? -c->anchoredPosition().y : c->anchoredPosition().y;
  // Keeps the whole pool within the list: 100 entries and 7 cells give 93 at most, showing 93 to
  // 99. Dragging past the start gives a negative offset, which the clamp turns into 0.
  const int maxFirst = std::max(0, total_ - static_cast<int>(pool));
  first_ = std::clamp(static_cast<int>(std::floor(offset / Stride())), 0, maxFirst);
  for (size_t k = 0; k < pool; ++k) {
    const int index = first_ + static_cast<int>(k);
    // Index modulo pool keeps a cell in its slot while it stays in range. With 5 cells, going from
    // first 3 to first 4 rebinds only slot 3, from index 3 to 8.
    const size_t slot = static_cast<size_t>(index) % pool;
    const int want = index < total_ ? index : -1;
    if (rebindAll || bound_[slot] != want) Bind(slot, want);
  }
  // Cells beyond the list (a shorter list than the pool) stay hidden.
  for (size_t slot = 0; slot < pool; ++slot)
    if (bound_[slot] >= total_) Bind(slot, -1);
}

void LoopVerticalScrollRect::Start() {
  LayoutContent();
  UpdateCells(true);
}

void LoopVerticalScrollRect::LateUpdate() {
  // The base class goes first, so the cells follow the content position it leaves this frame.
  ScrollRect::LateUpdate();
  UpdateCells(false);
}

ORV_TYPE(LoopVerticalScrollRect, ScrollRect) {
  type.Field("cellTemplate", &LoopVerticalScrollRect::cellTemplate, &LoopVerticalScrollRect::setCellTemplate)
      .Doc("The cell the pool is copied from.")
      .Field("cellSize", &LoopVerticalScrollRect::cellSize)
      .Doc("Height of a cell (0: the template's).")
      .Field("spacing", &LoopVerticalScrollRect::spacing)
      .Doc("Space between cells.")
      .Field("reverseDirection", &LoopVerticalScrollRect::reverseDirection, &LoopVerticalScrollRect::setReverseDirection)
      .Doc("Index 0 at the bottom.")
      .Field("totalCount", &LoopVerticalScrollRect::totalCount, &LoopVerticalScrollRect::setTotalCount)
      .Doc("The number of cells in the list.");
}

}  // namespace orv::engine
