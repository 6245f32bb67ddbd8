// SPDX-License-Identifier: MIT
// Keeps its own rectangle (a speech bubble, a frame) fitted around a target
// text with fixed margins: whenever the target's anchored position,
// anchors or text change, it takes the target's anchors and sets its own
// offsets to the target's preferred size around the target's position,
// widened by leftOffset, rightOffset, buttomOffset and topOffset.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace orv::engine {
class RectTransform;
class Text;
}  // namespace orv::engine

namespace orv {

class UITextAnchor final : public engine::Component {
  ORV_COMPONENT(UITextAnchor)

 public:
  UITextAnchor() = default;
  UITextAnchor(const UITextAnchor& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  engine::Handle<engine::Text> target;
  float leftOffset = 0, rightOffset = 0, buttomOffset = 0, topOffset = 0;  // [Unit: local units]
  engine::Handle<engine::RectTransform> m_RectTransform;
  float tempWidth = 0, tempHeight = 0;
  glm::vec2 lastAnchorPosition{0.0f}, lastAnchorMin{0.0f}, lastAnchorMax{0.0f};
  std::string lastText;

  // Fits now.
  void Fit();

  void Start() override { Fit(); }
  void Update() override;
};

}  // namespace orv
