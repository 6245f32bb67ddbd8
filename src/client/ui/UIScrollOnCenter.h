// SPDX-License-Identifier: MIT
// Turns a horizontal UIScrollContent into a paged carousel: after a drag the
// content glides to the nearest page boundary (a drag past pageCheckOffset
// turns the page), page dots show the current page and the previous / next
// markers show whether there is more. On the scroll view's object.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"

namespace orv {

class UIScrollContent;

class UIScrollOnCenter : public engine::Component, public engine::IBeginDragHandler, public engine::IEndDragHandler {
  ORV_COMPONENT(UIScrollOnCenter)

 public:
  UIScrollOnCenter() = default;
  UIScrollOnCenter(const UIScrollOnCenter& other);
  std::shared_ptr<engine::Component> Clone() const override { return CloneAs(*this); }

  float pageSize = 0;
  float pageCheckOffset = 0;
  int maxPage = 0;
  int currentPage = 0;
  bool lerpToCenter = false;
  glm::vec2 currentPagePosition{0.0f};
  glm::vec2 beginDragPosition{0.0f};
  glm::vec2 endDragPosition{0.0f};
  float moveSpeed = 0.2f;
  float stopThreshold = 0.5f;
  float moveRange = 0.5f;
  engine::Handle<engine::RectTransform> pagePoint;
  std::vector<engine::Handle<engine::Image>> image_PagePoints;
  engine::Handle<engine::RectTransform> pageSwitch;
  engine::Handle<engine::GameObject> image_Prev, image_Next;
  std::function<void(int page)> onUpdatePage;

  engine::RectTransform* rectTransform() const;
  void Initialize(int dataCount, int dataIndex);
  void SetCurrentPage(int page);
  void MoveToNext(int pageNum) { SetCurrentPage(currentPage + pageNum); }
  void MoveToPrev(int pageNum) { SetCurrentPage(currentPage - pageNum); }

  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
  void Update() override;

 private:
  engine::ScrollRect* scroll() const;
  UIScrollContent* grid() const;
  void UpdatePageMarks();
};

}  // namespace orv
