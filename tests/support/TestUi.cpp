// SPDX-License-Identifier: MIT
#include "support/TestUi.h"

#include "engine/ui/RectTransform.h"

namespace orv::test {

// Pins both anchors to the parent's bottom-left corner and the pivot to the rect's own, so
// sizeDelta is the whole size and anchoredPosition the corner's offset.
engine::RectTransform* CornerRect(const std::string& name, engine::Transform* parent, float x, float y, float w,
                                  float h) {
  engine::RectTransform* rt = engine::RectTransform::Create(name, parent);
  rt->setAnchors({0, 0}, {0, 0});
  rt->setPivot({0, 0});
  rt->setSizeDelta({w, h});
  rt->setAnchoredPosition({x, y});
  return rt;
}

}  // namespace orv::test
