// SPDX-License-Identifier: MIT
#include "client/ui/UIScrollContent.h"

#include "client/ui/UIScrollOnCenter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace orv {

// Lays out a long list with a small pool of items that are moved and refilled as the content
// scrolls. Awake finds the scroll view and the template, and Initialize then sizes the pool and
// subscribes to scrolling. UpdateContent gives the content the size of the full list, while
// UpdatePosition turns the content's offset into a range of data indices and hands the items that
// changed place to onItemChange. Initialize leaves the items hidden; Reset or Refresh does the
// first full fill. Data index and pool index are tied by index modulo pool size, so the pool must
// not be reordered.
int UIScrollContent::horizontalMoveCount = 0;
// Both counters are static and so shared by all instances: they hold the result of whichever
// UpdatePosition ran last.
int UIScrollContent::verticalMoveCount = 0;

namespace {
int FloorDiv(float a, float b) { return static_cast<int>(std::floor(a / b)); }
}  // namespace

// Copies the settings alone. Handles, pool, callbacks and listener_ start empty, so the copy finds
// its own scroll view and subscribes for itself; a copied listener_ would make Initialize skip
// AddListener.
UIScrollContent::UIScrollContent(const UIScrollContent& other)
    : engine::Component(other), maxCount(other.maxCount), spacing(other.spacing), border(other.border),
      autoFit(other.autoFit), horizontalCount(other.horizontalCount), verticalCount(other.verticalCount) {}

engine::RectTransform* UIScrollContent::content() const { return dynamic_cast<engine::RectTransform*>(transform()); }

// Keeps one entry per pool slot, so a position in the result equals the itemIndex given to
// onItemChange.
std::vector<engine::RectTransform*> UIScrollContent::items() const {
  std::vector<engine::RectTransform*> out;
  for (const auto& h : scrollItems) out.push_back(h.get());
  return out;
}

void UIScrollContent::Awake() {
  // The scroll view and a carousel among the parents; the first child is the template.
  for (engine::Transform* t = transform()->parent(); t; t = t->parent()) {
    if (!scrollRect)
      if (auto* s = t->gameObject()->GetComponent<engine::ScrollRect>()) {
        scrollRect = s;
        scrollRectTransform = dynamic_cast<engine::RectTransform*>(t);
      }
    if (!scrollOnCenter)
      if (auto* c = t->gameObject()->GetComponent<UIScrollOnCenter>()) scrollOnCenter = c;
  }
  // Taken before autoFit can shrink the view. UpdateContent compares against this size, which lets
  // the view grow back when the list gets longer.
  if (engine::RectTransform* v = scrollRectTransform.get()) defaultRect = v->rect();
  engine::RectTransform* c = content();
  if (c && !c->children().empty()) {
    auto* item = dynamic_cast<engine::RectTransform*>(c->children().front());
    if (item) {
      item->setAnchors(c->anchorMin(), c->anchorMax());
      scrollItem = item;
    }
  }
  if (c) {
    // An anchor at 1 (right or top) makes cells run in the negative direction, away from that
    // edge.
    reversX = c->anchorMin().x == 1.0f ? -1 : 1;
    reversY = c->anchorMin().y == 1.0f ? -1 : 1;
  }
}

void UIScrollContent::Initialize(int count) {
  maxCount = count;
  engine::ScrollRect* sr = scrollRect.get();
  engine::RectTransform* tpl = scrollItem.get();
  if (!sr || !tpl || !engine::Engine::Exists()) return;
  scrollItems.clear();
  scrollItems.emplace_back(tpl);
  itemStartPosition = {(border.x + spacing.x / 2) * static_cast<float>(reversX),
                       border.y + (spacing.y / 2) * static_cast<float>(reversY)};
  sr->setContent(content());
  // The list direction is remembered here because UpdateContent switches the scroll view's own
  // flags off when the content fits, and the layout must not change with them.
  horizontal = sr->horizontal;
  vertical = sr->vertical;
  if (!horizontal && !vertical) horizontal = true;
  if (!listener_) listener_ = sr->onValueChanged().AddListener([this](glm::vec2) { UpdatePosition(false, false); });
  const engine::Rect view = scrollRectTransform ? scrollRectTransform->rect() : engine::Rect{};
  if (spacing.x == 0) {
    engine::Log::Error("UIScrollContent Initialize spacing.x is zezor !!");
    spacing.x = 1;
  }
  if (spacing.y == 0) {
    engine::Log::Error("UIScrollContent Initialize spacing.y is zezor !!");
    spacing.y = 1;
  }
  // A view 350 wide with spacing 100 gets ceil(3.5) + 2 = 6 columns when it scrolls sideways, but
  // floor(3.5) = 3 when it does not, since there a cut-off column could not be scrolled into view.
  horizontalCount = horizontal ? std::max(1, static_cast<int>(std::ceil(view.width / spacing.x)) + 2)
                               : std::max(1, static_cast<int>(std::floor(view.width / spacing.x)));
  verticalCount = vertical ? std::max(1, static_cast<int>(std::ceil(view.height / spacing.y)) + 2)
                           : std::max(1, static_cast<int>(std::floor(view.height / spacing.y)));
  engine::Engine& e = engine::Engine::Get();
  while (static_cast<int>(scrollItems.size()) < horizontalCount * verticalCount) {
    engine::GameObject* go = e.Instantiate(tpl->gameObject(), tpl->parent());
    auto* rt = dynamic_cast<engine::RectTransform*>(go->transform());
    rt->setAnchors(tpl->anchorMin(), tpl->anchorMax());
    rt->setAnchoredPosition(tpl->anchoredPosition());
    rt->setLocalScale(tpl->localScale());
    rt->setLocalRotation(tpl->localRotation());
    scrollItems.emplace_back(rt);
  }
  // Scripts receive the pool before any data is asked for: the UpdatePosition(true, true) below
  // hides the items and does not call onItemChange.
  if (onInitialize) onInitialize(items());
  UpdateContent(true, 0);
  UpdatePosition(true, true);
  if (UIScrollOnCenter* c = scrollOnCenter.get()) c->Initialize(maxCount, 0);
}

void UIScrollContent::UpdateContent(bool resetPosition, int dataIndex) {
  engine::RectTransform* c = content();
  engine::ScrollRect* sr = scrollRect.get();
  if (!c || !sr) return;
  // Rounds up to whole lines: 10 items in 3 rows need (10 + 2) / 3 = 4 columns. Across the
  // scrolling direction the pool's own count sets the size.
  const float w = 2 * border.x + spacing.x * static_cast<float>(horizontal ? (maxCount + verticalCount - 1) / verticalCount : horizontalCount);
  const float h = spacing.y * static_cast<float>(vertical ? (maxCount + horizontalCount - 1) / horizontalCount : verticalCount) - 2 * border.y;
  c->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, w);
  c->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, h);
  if (engine::RectTransform* view = scrollRectTransform.get()) {
    if (horizontal) {
      sr->horizontal = defaultRect.width < w;
      if (autoFit) view->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, std::min(defaultRect.width, w));
    }
    if (vertical) {
      sr->vertical = defaultRect.height < h;
      if (autoFit) view->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, std::min(defaultRect.height, h));
    }
  }
  if (!resetPosition) return;
  if (horizontal) {
    const int i = sr->horizontal ? dataIndex : 0;
    // Brings the line holding the index to the start of the view: index 7 with 3 rows is in column
    // 2, so x is -200 for spacing 100 and reversX 1.
    c->setAnchoredPosition({static_cast<float>(i / verticalCount) * spacing.x * static_cast<float>(-reversX), 0});
  } else {
    const int i = sr->vertical ? dataIndex : 0;
    c->setAnchoredPosition({0, static_cast<float>(i / horizontalCount) * spacing.y * static_cast<float>(-reversY)});
  }
}

void UIScrollContent::UpdatePosition(bool reset, bool initialize) {
  engine::RectTransform* c = content();
  if (!scrollRect || !scrollItem || !c) return;
  const glm::vec2 p = c->anchoredPosition();
  lastPosition = glm::vec3(p, 0.0f);
  const float rx = static_cast<float>(reversX), ry = static_cast<float>(reversY);
  const int h = std::max(FloorDiv(spacing.x * rx / 2 - p.x * rx, spacing.x), 0);
  const int v = std::max(FloorDiv(spacing.y * ry / 2 - p.y * ry, spacing.y), 0);
  horizontalMoveCount = h;
  verticalMoveCount = v;
  // Scrolling within one line ends here, so items are touched only when the root line changes or a
  // reset is asked for.
  if (!reset && v == rootVerticalIndex && h == rootHorizontalIndex) return;
  rootVerticalIndex = v;
  rootHorizontalIndex = h;
  rootDataIndex = horizontal ? v + h * verticalCount : h + v * horizontalCount;
  // Starts one line before the root, to keep a spare line on the side scrolled away from.
  int d = std::max(rootDataIndex - (horizontal ? verticalCount : horizontalCount), 0);
  bool show = !initialize;
  const int pool = static_cast<int>(scrollItems.size());
  for (int slot = 0; slot < horizontalCount * verticalCount && pool > 0; ++slot, ++d) {
    glm::vec2 target = itemStartPosition;
    if (horizontal)
      target += glm::vec2(rx * spacing.x * static_cast<float>(d / verticalCount), ry * spacing.y * static_cast<float>(d % verticalCount));
    else
      target += glm::vec2(rx * spacing.x * static_cast<float>(d % horizontalCount), ry * spacing.y * static_cast<float>(d / horizontalCount));
    // An index maps to the same item for as long as it is in range. With 3 rows and 18 items,
    // moving from indices 0 .. 17 to 3 .. 20 gives items 0 .. 2 the indices 18 .. 20 and leaves
    // the others alone.
    const int k = d % pool;
    engine::RectTransform* item = scrollItems[static_cast<size_t>(k)].get();
    if (!item) continue;
    // An item already at its target still holds this index, so it needs no refill. A reset skips
    // the test because the data itself may have changed.
    if (!reset && item->anchoredPosition() == target) continue;
    // show carries the last result forward: once onItemChange returns false, the items handled
    // after it in this pass are hidden without being asked for.
    bool visible = show && d < maxCount;
    if (visible && onItemChange) visible = onItemChange(d, k);
    item->gameObject()->SetActive(visible);
    item->setAnchoredPosition(target);
    show = visible;
  }
  if (onRootChange) onRootChange(rootDataIndex);
}

void UIScrollContent::Reset(int count, int dataIndex) {
  maxCount = count;
  UpdateContent(true, dataIndex);
  UpdatePosition(true, false);
  if (UIScrollOnCenter* c = scrollOnCenter.get()) c->Initialize(maxCount, dataIndex);
}

void UIScrollContent::Refresh() { UpdatePosition(true, false); }

// Unlike Reset, this keeps the scroll offset while the content size follows the new count.
void UIScrollContent::Refresh(int count) {
  maxCount = count;
  UpdateContent(false, 0);
  UpdatePosition(true, false);
}

// The listener captures this, so it has to be removed from the scroll view before the component is
// gone.
void UIScrollContent::OnDestroy() {
  if (engine::ScrollRect* sr = scrollRect.get(); sr && listener_) sr->onValueChanged().RemoveListener(listener_);
  listener_ = 0;
}

// horizontalCount and verticalCount are registered, but Initialize computes them anew from the
// view and the spacing.
ORV_TYPE(UIScrollContent, engine::Component) {
  type.Field("maxCount", &UIScrollContent::maxCount)
      .Doc("The number of data items.")
      .Field("spacing", &UIScrollContent::spacing)
      .Doc("The cell size (x, y); neither may be 0.")
      .Field("border", &UIScrollContent::border)
      .Doc("The margin around the cells.")
      .Field("autoFit", &UIScrollContent::autoFit)
      .Doc("The view shrinks to a content smaller than it.")
      .Field("horizontalCount", &UIScrollContent::horizontalCount)
      .Doc("Pool columns.")
      .Field("verticalCount", &UIScrollContent::verticalCount)
      .Doc("Pool rows.");
}

}  // namespace orv
