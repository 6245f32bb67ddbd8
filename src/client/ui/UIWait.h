// SPDX-License-Identifier: MIT
// The boot loading screen: the three tip texts get the boot texts at
// creation, and every frame, while the boot is unpacking the streaming
// assets (RMSInitializing) or downloading the scripts (LuaInitializing), the
// progress of that work (a fraction p) shows in the progress text
// (ConstString GameLoading with p), the percent text (p as "12.34 %") and
// the slider, which is visible only while p is not 0. Other stages change
// nothing.
//
// The slider is any component with a number field "value" (0..1), set
// through the type registry: the engine's slider control, or a stand-in.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace orv::engine {
class Slider;
class Text;
}  // namespace orv::engine

namespace orv {

class UIWait final : public engine::Component {
  ORV_COMPONENT(UIWait)

 public:
  UIWait() = default;
  UIWait(const UIWait& other) = default;
  std::shared_ptr<Component> Clone() const override { return CloneAs(*this); }

  engine::Handle<engine::Slider> slider_Progress;
  engine::Handle<engine::Text> text_Progress;
  engine::Handle<engine::Text> text_ProgressPercent;
  engine::Handle<engine::Text> TipTitle;
  engine::Handle<engine::Text> TipContent;
  engine::Handle<engine::Text> ProgressTip;

  void Awake() override;
  void Update() override;
  // Shows the fraction p (what Update does in the two loading stages).
  void ShowProgress(float p);
};

}  // namespace orv
