// SPDX-License-Identifier: MIT
#include "client/ui/UIScrollOnCenter.h"

#include <algorithm>
#include <cmath>

#include "client/ui/UIScrollContent.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace orv {

using engine::RectTransform;

// Chooses a page, glides the content to it and keeps the dots and markers in step. Page changes go
// through SetCurrentPage, which limits the page, sets the target position and switches on
// lerpToCenter; Update then moves the content a share of the way each frame until it arrives.
// OnBeginDrag switches the glide off so that it does not pull against the drag, and OnEndDrag
// picks the new page from where the content was left. Initialize must run first, as it takes
// pageSize and maxPage from the grid.
UIScrollOnCenter::UIScrollOnCenter(const UIScrollOnCenter& other)
    : engine::Component(other), moveSpeed(other.moveSpeed), stopThreshold(other.stopThreshold),
      moveRange(other.moveRange), pagePoint(other.pagePoint), pageSwitch(other.pageSwitch) {}

RectTransform* UIScrollOnCenter::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

engine::ScrollRect* UIScrollOnCenter::scroll() const {
  return gameObject() ? gameObject()->GetComponent<engine::ScrollRect>() : nullptr;
}

UIScrollContent* UIScrollOnCenter::grid() const {
  engine::ScrollRect* s = scroll();
  RectTransform* c = s ? s->content() : nullptr;
  return c ? c->gameObject()->GetComponent<UIScrollContent>() : nullptr;
}

void UIScrollOnCenter::Initialize(int dataCount, int dataIndex) {
  UIScrollContent* g = grid();
  RectTransform* rt = rectTransform();
  if (!g || !rt || g->spacing.x == 0 || g->spacing.y == 0) return;
  pageSize = g->spacing.x;
  // Half of moveRange, as a length: spacing 100 and moveRange 0.5 give 25. OnEndDrag adds it
  // before rounding to a page.
  pageCheckOffset = g->spacing.x * moveRange / 2;
  const engine::Rect own = rt->rect();
  const int rows = std::max(1, static_cast<int>(std::floor(own.height / g->spacing.y)));
  const int pages = (dataCount + rows - 1) / rows;
  // Counts the stops, not the columns: 10 columns of 100 in a view 350 wide give 10 - floor(2.5) =
  // 8, because at the eighth stop the last three columns fill the view. A short list can give 0 or
  // less, which SetCurrentPage copes with.
  maxPage = pages - static_cast<int>(std::floor(own.width / g->spacing.x - 1));
  // The dots: the first is the image of pagePoint's child "Point", the rest copies of it.
  if (RectTransform* pp = pagePoint.get()) {
    if (image_PagePoints.empty())
      if (engine::Transform* first = pp->Find("Point"))
        if (auto* img = first->gameObject()->GetComponent<engine::Image>()) image_PagePoints.emplace_back(img);
    // The row of dots only grows; UpdatePageMarks hides those beyond maxPage when a later list is
    // shorter.
    while (!image_PagePoints.empty() && static_cast<int>(image_PagePoints.size()) < maxPage && engine::Engine::Exists()) {
      engine::Image* proto = image_PagePoints.front().get();
      if (!proto) break;
      engine::GameObject* copy = engine::Engine::Get().Instantiate(proto->gameObject(), pp);
      copy->transform()->setLocalScale({1, 1, 1});
      copy->transform()->setLocalPosition({1, 1, 1});
      image_PagePoints.emplace_back(copy->GetComponent<engine::Image>());
    }
  }
  if (RectTransform* ps = pageSwitch.get()) {
    if (engine::Transform* p = ps->Find("Image_Prev")) image_Prev = p->gameObject();
    if (engine::Transform* n = ps->Find("Image_Next")) image_Next = n->gameObject();
  }
  SetCurrentPage(dataIndex / rows);
}

void UIScrollOnCenter::UpdatePageMarks() {
  for (size_t i = 0; i < image_PagePoints.size(); ++i) {
    engine::Image* dot = image_PagePoints[i].get();
    if (!dot) continue;
    dot->gameObject()->SetActive(static_cast<int>(i) < maxPage);
    dot->setColor(static_cast<int>(i) == currentPage ? engine::Color::FromBytes(160, 190, 240, 255) : engine::Color::White());
  }
  if (engine::GameObject* p = image_Prev.get()) p->SetActive(currentPage > 0);
  if (engine::GameObject* n = image_Next.get()) n->SetActive(currentPage < maxPage - 1);
}

void UIScrollOnCenter::SetCurrentPage(int page) {
  // The outer max has the last word, so a maxPage of 0 gives page 0 and not -1.
  currentPage = std::max(0, std::min(page, maxPage - 1));
  currentPagePosition = {-static_cast<float>(currentPage) * pageSize, 0};
  UpdatePageMarks();
  if (onUpdatePage) onUpdatePage(currentPage);
  // Ends the scroll view's leftover motion, which would otherwise work against the glide.
  if (engine::ScrollRect* s = scroll()) s->StopMovement();
  lerpToCenter = true;
}

void UIScrollOnCenter::OnBeginDrag(engine::PointerEventData&) {
  lerpToCenter = false;
  if (engine::ScrollRect* s = scroll(); s && s->content()) beginDragPosition = s->content()->anchoredPosition();
}

void UIScrollOnCenter::OnEndDrag(engine::PointerEventData&) {
  engine::ScrollRect* s = scroll();
  RectTransform* c = s ? s->content() : nullptr;
  if (!c || pageSize == 0) return;
  endDragPosition = c->anchoredPosition();
  float x = endDragPosition.x;
  // A little further the way it was dragged, so a short flick turns the page.
  if (x < beginDragPosition.x) x -= pageCheckOffset;
  else if (x > beginDragPosition.x) x += pageCheckOffset;
  x = std::clamp(x, -c->rect().width, 0.0f);
  // With pageSize 100 and pageCheckOffset 25, a drag from 0 to -30 becomes -55 and rounds to page
  // 1, while one to -20 becomes -45 and falls back to page 0.
  SetCurrentPage(static_cast<int>(std::nearbyint(std::fabs(x) / pageSize)));  // halves to even
}

void UIScrollOnCenter::Update() {
  if (!lerpToCenter) return;
  engine::ScrollRect* s = scroll();
  RectTransform* c = s ? s->content() : nullptr;
  if (!c) return;
  glm::vec2 p = c->anchoredPosition();
  p += (currentPagePosition - p) * moveSpeed;
  // Each step covers a share of what is left, so the target is approached but hardly ever met:
  // from 100 away, moveSpeed 0.2 leaves 80, then 64. The threshold ends this by setting the exact
  // position.
  if (std::fabs(p.x - currentPagePosition.x) <= stopThreshold) {
    p = currentPagePosition;
    s->StopMovement();
    lerpToCenter = false;
  }
  c->setAnchoredPosition(p);
}

ORV_TYPE(UIScrollOnCenter, engine::Component) {
  type.Field("moveSpeed", &UIScrollOnCenter::moveSpeed)
      .Doc("Share of the way to the page covered each frame while gliding.")
      .Field("stopThreshold", &UIScrollOnCenter::stopThreshold)
      .Doc("Distance under which the glide snaps to the page.")
      .Field("moveRange", &UIScrollOnCenter::moveRange)
      .Doc("Twice the share of a page a drag must pass to turn it.")
      .Field("pagePoint", &UIScrollOnCenter::pagePoint)
      .Doc("The parent of the page dots (its child \"Point\" is the first).")
      .Field("pageSwitch", &UIScrollOnCenter::pageSwitch)
      .Doc("The parent of the markers \"Image_Prev\" and \"Image_Next\".");
}

}  // namespace orv
