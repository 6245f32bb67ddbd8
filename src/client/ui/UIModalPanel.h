// SPDX-License-Identifier: MIT
// A plain modal dialog built from UI objects: a shade over the screen, a
// centred panel with a title bar, a content text and one button with a label.
// The boot shows the store-redirect dialog with it when the scene brings no
// panel of its own; the handles below are the ones that dialog needs (the
// panel object, its three texts and the button's UIEvent).
//
// Laid out for the 800 x 600 reference resolution: panel 500 x 300, title 26,
// content 22 and label 24 reference pixels, content wrapped to the panel.
// The shade takes every click that misses the button, so nothing behind the
// dialog reacts while it is up.
#pragma once

#include <functional>
#include <string>

#include "client/ui/UIEvent.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace orv {

class UIModalPanel {
 public:
  // Sorting order of the canvas made for a panel: above the game's own.
  static constexpr int kSortingOrder = 30000;

  // Builds the panel below `canvas`; with nullptr, on a canvas of its own
  // (then `root` is that canvas's object). Makes sure an event system exists.
  // `onClick` (optional) is registered as the button's click listener.
  static UIModalPanel Create(const std::string& title, const std::string& content, const std::string& buttonLabel,
                             std::function<void()> onClick = {}, engine::Canvas* canvas = nullptr);

  void SetTexts(const std::string& title, const std::string& content, const std::string& buttonLabel);
  void SetActive(bool active);

  // The object to show and hide: everything of the dialog is below it.
  engine::Handle<engine::GameObject> root;
  engine::Handle<engine::Text> title;
  engine::Handle<engine::Text> content;
  engine::Handle<engine::Text> buttonLabel;
  // The button's event hub: listeners for kind PointerClick see its clicks.
  engine::Handle<UIEvent> button;
  engine::Handle<engine::Button> buttonControl;
};

}  // namespace orv
