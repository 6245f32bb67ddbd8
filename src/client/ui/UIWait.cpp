// SPDX-License-Identifier: MIT
#include "client/ui/UIWait.h"

#include "client/boot/Artifact.h"
#include "client/core/ConstString.h"
#include "client/resources/OrvResource.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace orv {

// Fills the loading screen from two sources: Awake copies the fixed tip strings once, and Update
// polls the boot state and hands the matching OrvResource progress value to ShowProgress. Each
// widget handle is tested before use, so a screen may leave some of them unset.
void UIWait::Awake() {
  const ConstString_Basic* s = ConstString::Inst();
  // Nothing retries this later: without the instance the tips keep the text they already have.
  if (!s) return;
  if (TipTitle) TipTitle->setText(s->LoadingTipTitle);
  if (TipContent) TipContent->setText(s->LoadingTipContent);
  if (ProgressTip) ProgressTip->setText(s->LoadingProgressTip);
}

void UIWait::ShowProgress(float p) {
  const ConstString_Basic* s = ConstString::Inst();
  if (text_Progress && s) text_Progress->setText(s->FormatGameLoading(p));
  // FormatPercent is static, so the percentage is shown even while there is no ConstString
  // instance.
  if (text_ProgressPercent) text_ProgressPercent->setText(ConstString_Basic::FormatPercent(p));
  if (engine::Slider* slider = slider_Progress.get()) {
    // The value is set before the slider is activated, so it does not appear with the previous
    // progress.
    slider->setValue(p);
    slider->gameObject()->SetActive(p != 0);
  }
}

void UIWait::Update() {
  switch (Artifact::state()) {
    case Artifact::EState::RMSInitializing:
      ShowProgress(OrvResource::decompressStreamAssetProgress);
      break;
    case Artifact::EState::LuaInitializing:
      ShowProgress(OrvResource::luaProgress);
      break;
    default:
      break;
  }
}

ORV_TYPE(UIWait, engine::Component) {
  type.Field("slider_Progress", &UIWait::slider_Progress)
      .Doc("The progress slider (0..1).")
      .Field("text_Progress", &UIWait::text_Progress)
      .Doc("The text that shows the loading message with the progress.")
      .Field("text_ProgressPercent", &UIWait::text_ProgressPercent)
      .Doc("The text that shows the progress as a percentage.")
      .Field("TipTitle", &UIWait::TipTitle)
      .Doc("The tip's title text.")
      .Field("TipContent", &UIWait::TipContent)
      .Doc("The tip's content text.")
      .Field("ProgressTip", &UIWait::ProgressTip)
      .Doc("The text under the progress.");
}

}  // namespace orv
