// SPDX-License-Identifier: MIT
// The window protocol on the root of every screen: initialise (localise the
// fixed texts, call the window script's Initialize), open, close and hide
// with the window's show/hide animator, visibility callbacks, and lookup by
// name of the widgets the author listed.
//
// A window is an object template from a bundle: the author lists its
// widgets in the arrays below and names its animator; the script module is
// the object's name with "UI_" made "UI" and "(Clone)" removed (LuaBehaviour).
//
// With an animator, showing sets its bool "Show" to true and hiding to false;
// the animator's hide state carries a UIAnimatorEvent that deactivates the
// window when that state is left (or the clip's events reach
// OnAnimationEnd), so the window stays up while it animates away.
//
// The arrays of input fields, dropdowns, sliders, scroll contents and
// toggles hold components of any type for now; their Find... answers the
// component found.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/scripting/LuaBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Animator.h"

namespace orv::engine {
class Canvas;
class Image;
class Text;
class RawImage;
}  // namespace orv::engine

namespace orv {

class UIEvent;

class UIController : public LuaBehaviour, public engine::IAnimationEventReceiver {
  ORV_COMPONENT(UIController)

 public:
  using OpenHandler = std::function<bool(const lua::Value& args)>;
  using VisibleHandler = std::function<void(bool visible)>;

  UIController() = default;
  UIController(const UIController& other);
  std::shared_ptr<engine::Component> Clone() const override { return CloneAs(*this); }

  static const int AnimatorNameHash_Show;
  static const int AnimatorNameHash_Hide;
  static constexpr const char* TextToken = "@";

  bool usePreviousStack = false;
  bool bShowAnimatorOnClose = true;
  engine::Handle<engine::Animator> openAnimator;
  std::vector<engine::Handle<engine::GameObject>> gameObjects;
  std::vector<engine::Handle<engine::Canvas>> canvases;
  std::vector<engine::Handle<engine::Image>> images;
  std::vector<engine::Handle<engine::Text>> texts;
  std::vector<engine::Handle<engine::RawImage>> rawImages;
  std::vector<engine::Handle<engine::Component>> inputFields;
  std::vector<engine::Handle<engine::Component>> dropdowns;
  std::vector<engine::Handle<engine::Component>> sliders;
  std::vector<engine::Handle<engine::Component>> scrollContents;
  std::vector<engine::Handle<UIEvent>> events;
  std::vector<engine::Handle<engine::Component>> toggles;

  OpenHandler onOpen;    // false: the window shows without its animation
  OpenHandler onClose;   // false: the window stays open
  VisibleHandler onHide, onVisible, onAnimationStart, onAnimationMiddle, onAnimationClose;
  lua::Value uiBehaviour;  // a slot for the scripts
  bool visible = false;

  // Makes sure the scene has an event system (a window takes clicks), then
  // calls the module's "Awake".
  void Awake() override;

  // The canvas on the root (cached).
  engine::Canvas* canvas();

  void Initialize(const std::string& scriptName = {});
  // Replaces every "@<number>@" text below the root with "Text"."Get"(number).
  void ReplaceUIText();
  bool Open(const lua::Value& args = {});
  void Close(const lua::Value& args = {});
  void Hide(bool value);
  // Calls onVisible, then activates or deactivates the root by `visible`.
  void UpdateActive();

  engine::GameObject* FindGameObject(const std::string& name) const;
  engine::Canvas* FindCanvase(const std::string& name) const;
  engine::Image* FindImage(const std::string& name) const;
  engine::Text* FindText(const std::string& name) const;
  engine::RawImage* FindRawImage(const std::string& name) const;
  engine::Component* FindInputField(const std::string& name) const;
  engine::Component* FindDropdown(const std::string& name) const;
  engine::Component* FindSlider(const std::string& name) const;
  engine::Component* FindScrollContent(const std::string& name) const;
  UIEvent* FindEvent(const std::string& name) const;
  engine::Component* FindToggle(const std::string& name) const;

  void OnAnimationEnd(const engine::AnimatorStateInfo& stateInfo);
  void OnAnimationStart();
  void OnAnimationMiddle();
  void OnAnimationClose();

  void OnAnimationEvent(const engine::AnimationEvent& e) override;

 private:
  bool RootGone() const;
  void SetShow(bool show);
  engine::Handle<engine::Canvas> canvas_;
};

}  // namespace orv
