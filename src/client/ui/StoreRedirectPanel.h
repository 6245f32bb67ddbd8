// SPDX-License-Identifier: MIT
// The store-redirect dialog on screen: the scene's own panel objects
// (OrvResource.uiOrvResource and its texts and button) when the scene has
// them, otherwise a plain modal panel built once and reused.
#pragma once

#include "client/resources/OrvResource.h"
#include "client/ui/UIModalPanel.h"

namespace orv {

class StoreRedirectPanel final : public StoreRedirectPresenter {
 public:
  // Installs a StoreRedirectPanel as OrvResource's presenter.
  static void Install();

  void Show(const std::string& title, const std::string& content, const std::string& button, const std::string& url,
            std::function<void()> onButton) override;

 private:
  UIModalPanel plain_;
};

}  // namespace orv
