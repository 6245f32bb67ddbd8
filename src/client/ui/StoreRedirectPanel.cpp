// SPDX-License-Identifier: MIT
#include "client/ui/StoreRedirectPanel.h"

#include "client/ui/UIEvent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

namespace orv {

void StoreRedirectPanel::Install() { OrvResource::SetStoreRedirectPresenter(std::make_shared<StoreRedirectPanel>()); }

void StoreRedirectPanel::Show(const std::string& title, const std::string& content, const std::string& button,
                              const std::string& url, std::function<void()> onButton) {
  // The texts are what the player sees; logging them lets a tester read the
  // dialog from the log of a headless run. The address is a public store page.
  engine::Log::Info("Store redirect : " + title + " | " + content + " | " + button + " | " + url);
  auto click = [onButton](UIEvent&) {
    if (onButton) onButton();
  };

  OrvResource* r = OrvResource::instance();
  if (r->uiOrvResource && r->text_Title && r->text_Content && r->text_Button && r->event_Check) {
    r->uiOrvResource->SetActive(true);
    r->text_Title->setText(title);
    r->text_Content->setText(content);
    r->text_Button->setText(button);
    r->event_Check->ClearListener();
    r->event_Check->SetListener(EventTriggerType::PointerClick, click);
    return;
  }

  if (!plain_.root) {
    plain_ = UIModalPanel::Create(title, content, button);
  } else {
    plain_.SetTexts(title, content, button);
    plain_.SetActive(true);
  }
  if (plain_.button) {
    plain_.button->ClearListener();
    plain_.button->SetListener(EventTriggerType::PointerClick, click);
  }
}

}  // namespace orv
