// SPDX-License-Identifier: MIT
// Cycles the text of the text component on its object through a list of
// strings, one every `interval` seconds of game time ("." ".." "..." and
// the like). Starting begins again at the first string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace orv::engine {
class Text;
}

namespace orv {

class UITextGif final : public engine::Component {
  ORV_COMPONENT(UITextGif)

 public:
  UITextGif() = default;
  UITextGif(const UITextGif& other)
      : engine::Component(other), texts(other.texts), interval(other.interval) {}
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  engine::Handle<engine::Text> baseText;  // the object's text; added when missing
  std::vector<std::string> texts;
  float interval = 1.0f;  // [Unit: seconds]
  int32_t index = 0;
  double updateTime = 0;  // [Unit: seconds of game time]

  void Awake() override;
  void Start() override { index = 0; }
  void Update() override;
};

}  // namespace orv
