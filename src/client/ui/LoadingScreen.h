// SPDX-License-Identifier: MIT
// The loading screen the boot shows: from the first boot stage until the
// main script's Initialize has run, a full-screen canvas with the backdrop,
// the tip panel (the three boot tip texts) and the progress slider with its
// two texts, all driven by a UIWait on the canvas.
//
// The component sits on the boot object. Whenever the boot is in a stage
// before HotfixRunning and no screen is up it builds one (so a restart shows
// it again); at the end of the frame in which the stage turned
// HotfixRunning (Initialize is called in that step) it takes the screen
// away. A script may take over earlier by destroying the "UIWait" object.
// Both are logged: "Boot: loading screen shown" / "Boot: loading screen
// hidden".
//
// The pictures are built-in resources below "Loading/" (drawn by
// scripts/draw-loading-pictures); a missing one leaves plain colours in its
// place.
#pragma once

#include "client/ui/UIWait.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace orv {

class LoadingScreen final : public engine::Component {
  ORV_COMPONENT(LoadingScreen)

 public:
  // Draws above the game's windows and below the store-redirect panel.
  static constexpr int kSortingOrder = 20000;

  // Builds the screen's canvas (named "UIWait"), not tied to the boot; the
  // UIWait on it has its slider and texts set and has taken the tip texts.
  static UIWait* Build();

  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // The screen now up, or nullptr.
  UIWait* screen() const { return wait_.get(); }

 private:
  void Hide();

  engine::Handle<UIWait> wait_;
  bool up_ = false;        // a screen of ours is up (or was, until a script destroyed it)
  bool tookOver_ = false;  // a script took it away: not again until the boot starts over
};

}  // namespace orv
