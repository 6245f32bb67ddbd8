// SPDX-License-Identifier: MIT
#include "client/ui/UITextAnchor.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace orv {

// Fits this rectangle around the target text by copying its anchors and computing both offsets
// from its preferred size. Start fits once; after that Update compares the target with the values
// recorded by the last Fit and fits again only on a difference. Without a target or a
// RectTransform of its own, Fit returns before it changes any offset.
void UITextAnchor::Fit() {
  engine::Text* text = target.get();
  if (!m_RectTransform) m_RectTransform = gameObject()->GetComponent<engine::RectTransform>();
  engine::RectTransform* own = m_RectTransform.get();
  engine::RectTransform* rt = text ? text->rectTransform() : nullptr;
  if (!own || !rt) return;
  lastAnchorPosition = rt->anchoredPosition();
  lastAnchorMin = rt->anchorMin();
  lastAnchorMax = rt->anchorMax();
  lastText = text->text();
  own->setAnchors(lastAnchorMin, lastAnchorMax);
  tempWidth = text->preferredWidth();
  tempHeight = text->preferredHeight();
  const glm::vec2 p = lastAnchorPosition;
  // The offsets are added with their sign. With both x anchors at 0.5, a width of 100 and p.x at
  // 0, leftOffset -10 puts the left edge at -60 and rightOffset 10 the right edge at 60.
  own->setOffsetMin(p + glm::vec2(leftOffset - tempWidth * lastAnchorMin.x, buttomOffset - tempHeight * lastAnchorMin.y));
  own->setOffsetMax(
      p + glm::vec2(rightOffset + tempWidth * (1 - lastAnchorMax.x), topOffset + tempHeight * (1 - lastAnchorMax.y)));
}

void UITextAnchor::Update() {
  engine::Text* text = target.get();
  engine::RectTransform* rt = text ? text->rectTransform() : nullptr;
  if (!rt) return;
  // Changes to the four margins are not noticed here; call Fit after setting them.
  if (rt->anchoredPosition() != lastAnchorPosition || rt->anchorMin() != lastAnchorMin ||
      rt->anchorMax() != lastAnchorMax || text->text() != lastText)
    Fit();
}

ORV_TYPE(UITextAnchor, engine::Component) {
  type.Field("target", &UITextAnchor::target)
      .Doc("The text the frame is fitted around.")
      .Field("leftOffset", &UITextAnchor::leftOffset)
      .Doc("Margin left of the text.")
      .Field("rightOffset", &UITextAnchor::rightOffset)
      .Doc("Margin right of the text.")
      .Field("buttomOffset", &UITextAnchor::buttomOffset)
      .Doc("Margin below the text.")
      .Field("topOffset", &UITextAnchor::topOffset)
      .Doc("Margin above the text.");
}

}  // namespace orv
