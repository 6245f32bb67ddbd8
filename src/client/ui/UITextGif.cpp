// SPDX-License-Identifier: MIT
#include "client/ui/UITextGif.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace orv {

// Awake binds the text component that Update writes to; Update then shows the next string whenever
// game time has reached updateTime.
void UITextGif::Awake() {
  baseText = gameObject()->GetComponent<engine::Text>();
  if (!baseText) baseText = gameObject()->AddComponent<engine::Text>();
}

void UITextGif::Update() {
  if (texts.empty() || !baseText) return;
  const double now = engine::Time::time();
  if (now < updateTime) return;
  // Wraps after the last string (with 3 texts, index 3 becomes 0) and also covers a list that was
  // shortened meanwhile.
  if (index < 0 || static_cast<size_t>(index) >= texts.size()) index = 0;
  baseText->setText(texts[static_cast<size_t>(index)]);
  ++index;
  updateTime = now + interval;
}

ORV_TYPE(UITextGif, engine::Component) {
  type.Field("texts", &UITextGif::texts)
      .Doc("The strings shown in turn.")
      .Field("interval", &UITextGif::interval)
      .Doc("Seconds each string is shown.");
}

}  // namespace orv
